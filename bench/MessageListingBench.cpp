// What reading a GetMessages reply costs without the transport, beside the bare libxml2 parse
// of the same bytes and its do-nothing push parses (SAX2's and the first version's): items per
// second are messages per second, so the columns compare directly. Whole operations over
// loopback are in OperationsBench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "BareParse.h"
#include "BenchReplies.h"
#include "MessageReading.h"
#include "ProgramStart.h"
#include "ReplyDocument.h"
#include "ScriptedServer.h"
#include "uSmsUtils.h"

namespace {

using namespace sms;

// The body of a reply of count messages as the service writes them.
std::string MessagesBody(std::int64_t count) {
  return testing::BodyOf(bench::MessagesReply(static_cast<std::size_t>(count)));
}

void CountMessages(benchmark::State& state, const std::string& body) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// Parsing and reading every field with the operation's own reading, without the transport.
void ParseAndReadMessages(benchmark::State& state) {
  const std::string body = MessagesBody(state.range(0));
  for (auto _ : state) {
    const ReplyDocument reply = ReplyDocument::Parse(body);
    ArrayOfMessageInfoRec messages(CountAt(reply, {0, 0}));
    const MachineZone zone;
    for (std::size_t i = 0; i < messages.size(); ++i) ReadMessage(reply, i, messages[i], zone);
    benchmark::DoNotOptimize(messages.data());
  }
  CountMessages(state, body);
}

// The reply document's own parse: libxml2, the whitespace pass and the body lookup.
void ParseReplyDocument(benchmark::State& state) {
  const std::string body = MessagesBody(state.range(0));
  for (auto _ : state) {
    const ReplyDocument reply = ReplyDocument::Parse(body);
    benchmark::DoNotOptimize(&reply);
  }
  CountMessages(state, body);
}

void BareLibxml2Parse(benchmark::State& state) {
  const std::string body = MessagesBody(state.range(0));
  for (auto _ : state) {
    if (!bench::BareLibxml2Parse(body)) state.SkipWithError("libxml2 refused the reply");
  }
  CountMessages(state, body);
}

// libxml2's push parser in the client's slices, with callbacks that do nothing.
void BareSax2PushParse(benchmark::State& state) {
  const std::string body = MessagesBody(state.range(0));
  for (auto _ : state) {
    if (!bench::BareSax2PushParse(body)) state.SkipWithError("libxml2 refused the reply");
  }
  CountMessages(state, body);
}

// The same with the first version's callbacks, which the client's reader takes.
void BareSax1PushParse(benchmark::State& state) {
  const std::string body = MessagesBody(state.range(0));
  for (auto _ : state) {
    if (!bench::BareSax1PushParse(body)) state.SkipWithError("libxml2 refused the reply");
  }
  CountMessages(state, body);
}

void MessageCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ParseAndReadMessages)->Apply(MessageCounts);
BENCHMARK(ParseReplyDocument)->Apply(MessageCounts);
BENCHMARK(BareLibxml2Parse)->Apply(MessageCounts);
BENCHMARK(BareSax2PushParse)->Apply(MessageCounts);
BENCHMARK(BareSax1PushParse)->Apply(MessageCounts);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::StartBenchmarkProgram(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
