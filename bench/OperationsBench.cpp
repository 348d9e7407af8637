// Whole operations against one loopback server, smsdesk beside a gSOAP client generated
// from the sandbox's WSDL, the bare POST of the same bytes and the bare libxml2 parse of
// the same reply (into its document, and its SAX2 push parse with callbacks that do nothing);
// after the usual table it prints the ratios between them.
// Every call is timed in real time (the server works on its own thread), and each
// benchmark reports peak_heap: the most heap the calling thread held during one call,
// above what it held before it (see HeapPeak.h), the largest over the calls. Each client is
// made once, before its calls, and keeps what it keeps between them: smsdesk's sms::Client
// its reply parser, gSOAP's context its buffers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BareParse.h"
#include "BarePost.h"
#include "BenchReplies.h"
#include "HeapPeak.h"
#include "ListingDigest.h"
#include "ProgramStart.h"
#include "RatioSummary.h"
#include "ScriptedServer.h"
#include "uSmsUtils.h"
#include <smsdesk/Client.h>
#ifdef SMSDESK_GSOAP_CONTENDER
#include "GsoapClient.h"
#endif

namespace {

using namespace sms;
using bench::ListingDigest;

// PrintSummary keeps its own list of these four counts; a count added only here is measured but
// gets no row in the ratio table.
constexpr long kMessageCounts[] = {10, 1000, 10000, 50000};
constexpr double kCredit = 1234.5;  // what CreditReply holds

// Tariffs are added in list order and SameReadingAs compares the sums exactly, so another client
// has to add them in the same order to be sure of a match.
ListingDigest DigestOf(const ArrayOfMessageInfoRec& messages) {
  ListingDigest digest;
  for (const TMessageInfoRec& m : messages) {
    ++digest.messages;
    digest.numbers += m.MessageId + m.UserId + m.Count + m.Pages + m.Sent + m.NotSent + m.Flash + m.IsRead +
                      m.MoneyIsRefunded;
    digest.tariffs += m.Tariff;
    digest.textBytes +=
        m.Content.size() + m.Sender.size() + m.Receiver.size() + m.Title.size() + m.Description.size();
    // Kept apart from numbers because SameReadingAs leaves codes out; a client-specific encoding
    // added to numbers would make equal readings look different.
    digest.codes += m.ActionDateTime.time_since_epoch().count() + m.MessageType + m.Lang + m.Status;
  }
  return digest;
}

// The loopback server and the context every smsdesk call uses against it; failure keeps
// the detail of the last failed exchange.
struct Loopback {
  explicit Loopback(const std::string& reply)
      : server(std::vector<std::string>{reply}), client(testing::SettingsFor(server, std::chrono::seconds(60))) {
    context.settings = client.Settings();
    context.failureNotice = [this](const ExchangeFailureReport& report) { failure = report.detail; };
  }
  testing::ScriptedServer server;
  Client client;
  ServiceContext context;
  std::string failure;
};

// Runs call once per iteration, timing it and taking its heap peak.
template <class Call>
void Measure(benchmark::State& state, Call call) {
  // The largest single-call peak, not an average. Each call is measured from its own start: with
  // 1,000 bytes held before it and 5,000 at its highest, it counts 4,000, whatever earlier calls
  // left behind.
  std::int64_t peak = 0;
  for (auto _ : state) {
    bench::StartHeapPeak();
    call();
    peak = std::max(peak, bench::HeapPeakSinceStart());
  }
  // The name has to match kPeakCounter in RatioSummary.cpp, or the summary finds no counter and
  // takes the peak as 0.
  state.counters["peak_heap"] = static_cast<double>(peak);  // bytes, printed in decimal units
}

// Bytes are those of the whole HTTP reply, even for the parse benchmark, which reads only the
// body, so the byte rates share one base.
void SetMessages(benchmark::State& state, const std::string& reply) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

// The list is local, so each call starts with an empty one and frees it before returning; no call
// gains from capacity left by the last. Building the digest is part of the measured time.
ListingDigest ListWithSmsdesk(const ServiceContext& context) {
  ArrayOfMessageInfoRec messages;
  TSendSmsWS::GetMessages("u", "p", 2, {"30001"}, 1, 10, messages, context);
  return DigestOf(messages);
}

void SmsdeskGetMessages(benchmark::State& state, const std::string& reply) {
  Loopback loopback(reply);
  ListingDigest digest;
  std::string failure;
  Measure(state, [&] {
    Outcome<ArrayOfMessageInfoRec> listed = loopback.client.GetMessages("u", "p", 2, {"30001"}, 1, 10);
    if (!listed) failure = listed.failure().detail;
    digest = listed ? DigestOf(listed.value()) : ListingDigest{};
  });
  if (!failure.empty() || digest.messages != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError(("smsdesk did not list every message " + failure).c_str());
  }
  SetMessages(state, reply);
}

// The request smsdesk sends for an operation, as the server received it.
std::string RequestOf(const std::function<void(const ServiceContext&)>& operation, const std::string& reply) {
  // Uses a server of its own for one call before any timing starts, so the capture costs the
  // benchmark nothing. The result is empty when the server recorded no request.
  Loopback loopback(reply);
  operation(loopback.context);
  const std::vector<std::string> requests = loopback.server.Requests();
  return requests.empty() ? std::string() : requests.front();
}

void BarePostOf(benchmark::State& state, const std::string& request, const std::string& reply) {
  testing::ScriptedServer server(std::vector<std::string>{reply});
  std::size_t received = 0;
  Measure(state, [&] { received = bench::BarePost(server.Port(), request); });
  // BarePost looks at no content, so the byte count, headers included, is the check that the last
  // exchange was whole.
  if (received != reply.size()) state.SkipWithError("the bare POST did not receive the whole reply");
}

void BarePostGetMessages(benchmark::State& state, const std::string& reply) {
  const std::string request = RequestOf([](const ServiceContext& c) { ListWithSmsdesk(c); }, reply);
  BarePostOf(state, request, reply);
  SetMessages(state, reply);
}

void Libxml2ParseGetMessages(benchmark::State& state, const std::string& reply) {
  // Taken out before the loop, so that only the XML is parsed and the cutting is not timed.
  const std::string body = testing::BodyOf(reply);
  bool refused = false;
  // The parse stands left of || so that it runs on every iteration; the other way round, one
  // refusal would skip all later parses.
  Measure(state, [&] { refused = !bench::BareLibxml2Parse(body) || refused; });
  if (refused) state.SkipWithError("libxml2 refused the reply");
  SetMessages(state, reply);
}

// The push parser with do-nothing callbacks, in the slices the client uses: the floor of any
// reading built on libxml2's events.
void Sax2PushParseGetMessages(benchmark::State& state, const std::string& reply) {
  const std::string body = testing::BodyOf(reply);
  bool refused = false;
  Measure(state, [&] { refused = !bench::BareSax2PushParse(body) || refused; });
  if (refused) state.SkipWithError("libxml2 refused the reply");
  SetMessages(state, reply);
}

void SmsdeskGetCredit(benchmark::State& state, const std::string& reply) {
  Loopback loopback(reply);
  double credit = 0;
  std::string failure;
  Measure(state, [&] {
    const Outcome<double> read = loopback.client.GetCredit("u", "p");
    if (!read) failure = read.failure().detail;
    credit = read ? read.value() : 0;
  });
  if (!failure.empty() || credit != kCredit) {
    state.SkipWithError(("smsdesk did not read the credit " + failure).c_str());
  }
}

void BarePostGetCredit(benchmark::State& state, const std::string& reply) {
  const std::string request =
      RequestOf([](const ServiceContext& c) { TSendSmsWS::GetCredit("u", "p", c); }, reply);
  BarePostOf(state, request, reply);
}

#ifdef SMSDESK_GSOAP_CONTENDER
// Both clients must read the same values from the same reply, or the race means nothing.
bool ReadTheSame(Loopback& loopback, bench::GsoapClient& client) {
  ListingDigest theirs;
  // Stops at a failed gSOAP call without asking smsdesk; otherwise both read from the same server.
  return client.GetMessages(theirs) && theirs.SameReadingAs(ListWithSmsdesk(loopback.context));
}

void GsoapGetMessages(benchmark::State& state, const std::string& reply) {
  Loopback loopback(reply);
  bench::GsoapClient client(loopback.server.Url());
  // Done before the loop, so these two extra calls are not timed, and a mismatch ends the
  // benchmark before any figure exists.
  if (!ReadTheSame(loopback, client)) {
    return state.SkipWithError(("gSOAP and smsdesk did not read the same values " + client.LastError()).c_str());
  }
  bool ok = true;
  ListingDigest digest;
  Measure(state, [&] {
    // Cleared each time so that the count checked below belongs to the last call alone and cannot
    // add up over iterations.
    digest = {};
    // The call comes before && ok, so it still runs after an earlier failure, while ok stays false
    // once any call has failed.
    ok = client.GetMessages(digest) && ok;
  });
  if (!ok || digest.messages != static_cast<std::size_t>(state.range(0))) {
    state.SkipWithError(("gSOAP did not list every message " + client.LastError()).c_str());
  }
  SetMessages(state, reply);
}

void GsoapGetCredit(benchmark::State& state, const std::string& reply) {
  testing::ScriptedServer server(std::vector<std::string>{reply});
  bench::GsoapClient client(server.Url());
  double credit = 0;
  bool ok = true;
  Measure(state, [&] { ok = client.GetCredit(credit) && ok; });
  if (!ok || credit != kCredit) state.SkipWithError(("gSOAP failed: " + client.LastError()).c_str());
}

#endif

using Benchmarked = void (*)(benchmark::State&, const std::string&);

void Register(const char* name, Benchmarked run, const std::string& reply, long count) {
  // Arg becomes state.range(0) in the benchmark and the args text that ReportRuns turns back into
  // a number, so it must stay a plain unnamed integer.
  benchmark::RegisterBenchmark(name, run, reply)->Arg(count)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// For benchmarks without an argument: they must not read state.range(0), and ReportRuns files them
// under 0.
void RegisterOnce(const char* name, Benchmarked run, const std::string& reply) {
  benchmark::RegisterBenchmark(name, run, reply)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::StartBenchmarkProgram(argc, argv)) return 1;

  std::map<long, std::string> messageReplies;
  for (long count : kMessageCounts) messageReplies[count] = bench::MessagesReply(static_cast<std::size_t>(count));
  const std::string creditReply = bench::CreditReply();

#ifdef SMSDESK_GSOAP_CONTENDER
  const std::string gsoapNote;
#else
  const std::string gsoapNote =
      "not built on this machine (the build found no wsdl2h, soapcpp2 or libgsoap++: install the gsoap and "
      "libgsoap-dev packages and configure again); the other figures follow";
  std::fprintf(stderr, "gSOAP: %s\n", gsoapNote.c_str());
#endif
  if (!bench::HeapCountingWorks()) std::fprintf(stderr, "peak_heap: not counted in this build (0)\n");

  for (const auto& [count, reply] : messageReplies) {
    Register("GetMessages_smsdesk", SmsdeskGetMessages, reply, count);
#ifdef SMSDESK_GSOAP_CONTENDER
    Register("GetMessages_gSOAP", GsoapGetMessages, reply, count);
#endif
    Register("GetMessages_barePost", BarePostGetMessages, reply, count);
    Register("GetMessages_libxml2Parse", Libxml2ParseGetMessages, reply, count);
    Register("GetMessages_sax2Push", Sax2PushParseGetMessages, reply, count);
  }
  RegisterOnce("GetCredit_smsdesk", SmsdeskGetCredit, creditReply);
#ifdef SMSDESK_GSOAP_CONTENDER
  RegisterOnce("GetCredit_gSOAP", GsoapGetCredit, creditReply);
#endif
  RegisterOnce("GetCredit_barePost", BarePostGetCredit, creditReply);

  bench::RatioSummary summary(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&summary);
  const auto& [largestCount, largestReply] = *messageReplies.rbegin();
  summary.PrintSummary(gsoapNote, static_cast<double>(largestReply.size()) / static_cast<double>(largestCount));
  benchmark::Shutdown();
  return summary.AnyErrors() ? 1 : 0;
}
