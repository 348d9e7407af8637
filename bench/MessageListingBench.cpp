// What reading a GetMessages reply costs, beside the bare libxml2 parse of the same bytes:
// items per second are messages per second, so the columns compare directly.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <ctime>
#include <string>
#include <vector>

#include "MessageReading.h"
#include "ReplyDocument.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"
#include "uSmsUtils.h"

namespace {

using namespace sms;

// A reply of count messages as the service writes them, each with its own values.
std::string MessagesReply(std::size_t count) {
  std::vector<testing::MessageMembers> messages(count);
  for (std::size_t i = 0; i < count; ++i) {
    messages[i].MessageId = std::to_string(1000 + i);
    messages[i].Receiver = "0912" + std::to_string(1000000 + i);
    if (i % 3 == 0) messages[i].Description = "توضیح " + std::to_string(i);
  }
  return testing::GetMessagesReply(messages);
}

void CountMessages(benchmark::State& state, const std::string& body) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The whole operation: request, loopback transport, parse and reading.
void GetMessagesOverLoopback(benchmark::State& state) {
  const std::string reply = MessagesReply(static_cast<std::size_t>(state.range(0)));
  testing::ScriptedServer server(std::vector<std::string>{reply});
  const ServiceContext context{testing::SettingsFor(server), [&](const ExchangeFailureReport& report) {
                                 state.SkipWithError(report.detail.c_str());
                               }};
  for (auto _ : state) {
    ArrayOfMessageInfoRec messages;
    TSendSmsWS::GetMessages("u", "p", 2, {"30001"}, 1, 10, messages, context);
    benchmark::DoNotOptimize(messages.data());
  }
  CountMessages(state, testing::BodyOf(reply));
}

// Parsing and reading every field with the operation's own reading, without the transport.
void ParseAndReadMessages(benchmark::State& state) {
  const std::string body = testing::BodyOf(MessagesReply(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const ReplyDocument reply = ReplyDocument::Parse(body);
    ArrayOfMessageInfoRec messages(CountAt(reply, {0, 0}));
    for (std::size_t i = 0; i < messages.size(); ++i) ReadMessage(reply, i, messages[i]);
    benchmark::DoNotOptimize(messages.data());
  }
  CountMessages(state, body);
}

// The reply document's own parse: libxml2, the whitespace pass and the body lookup.
void ParseReplyDocument(benchmark::State& state) {
  const std::string body = testing::BodyOf(MessagesReply(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const ReplyDocument reply = ReplyDocument::Parse(body);
    benchmark::DoNotOptimize(&reply);
  }
  CountMessages(state, body);
}

void BareLibxml2Parse(benchmark::State& state) {
  const std::string body = testing::BodyOf(MessagesReply(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    xmlDoc* doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) state.SkipWithError("libxml2 refused the reply");
    xmlFreeDoc(doc);
  }
  CountMessages(state, body);
}

void MessageCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(GetMessagesOverLoopback)->Apply(MessageCounts);
BENCHMARK(ParseAndReadMessages)->Apply(MessageCounts);
BENCHMARK(ParseReplyDocument)->Apply(MessageCounts);
BENCHMARK(BareLibxml2Parse)->Apply(MessageCounts);

}  // namespace

int main(int argc, char** argv) {
  xmlInitParser();
  tzset();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
