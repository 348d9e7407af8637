// A parser kept from one reply to the next reads each as a new parser would.
#include "ReplyParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ExchangeFailure.h"
#include "ScriptedServer.h"

namespace sms {
namespace {

using testing::SoapEnvelopeOf;

// The value at {0, 0}, or the failure's detail.
template <class Parse>
std::string Reading(Parse parse, const std::string& document, const ReplyLimits& limits = {}) {
  try {
    return "value " + ValueAt(parse(document, limits), {0, 0});
  } catch (const ExchangeFailure& failure) {
    return std::string("failure ") + failure.what();
  }
}

std::string ManyNames(int count) {
  std::string elements;
  for (int i = 0; i < count; ++i) elements += "<n" + std::to_string(i) + "/>";
  return SoapEnvelopeOf("<r><v>many</v>" + elements + "</r>");
}

// Each reply after one that failed, was stopped or was hostile.
TEST(KeptReplyParser, ReadsEachReplyAsANewParserWould) {
  const auto passed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const struct {
    std::string document;
    ReplyLimits limits;
  } replies[] = {
      {SoapEnvelopeOf("<r><v>1</v></r>"), {}},
      {"<a>\n<b>\n</a>", {}},
      {SoapEnvelopeOf("<r><v>2</v></r>"), {}},
      {"<!DOCTYPE s:Envelope>" + SoapEnvelopeOf("<r><v>3</v></r>"), {}},
      {SoapEnvelopeOf("<r><v>4</v></r>"), {.deadline = passed}},
      {SoapEnvelopeOf("<r><v>5</v></r>"), {}},
      {ManyNames(2000), {}},
      {"credit: 12", {}},
      {SoapEnvelopeOf("<r><v>caf\xC3\xA9</v></r>"), {}},
      {SoapEnvelopeOf("<r><v>7</v></r>").substr(0, 40), {}},
      {SoapEnvelopeOf("<r><v>8</v></r>"), {.maxMemory = 16}},
      {SoapEnvelopeOf("<r><v>9</v></r>"), {}},
  };
  ReplyParsers kept;
  const auto keptParse = [&](const std::string& d, const ReplyLimits& l) { return kept.Parse(d, l); };
  const auto newParse = [](const std::string& d, const ReplyLimits& l) { return ReplyDocument::Parse(d, l); };
  for (const auto& reply : replies) {
    EXPECT_EQ(Reading(keptParse, reply.document, reply.limits), Reading(newParse, reply.document, reply.limits))
        << reply.document.substr(0, 60);
  }
}

TEST(KeptReplyParser, IsNotKeptAfterAReplyOfThousandsOfNames) {
  ReplyParser parser;
  EXPECT_EQ(ValueAt(parser.Parse(SoapEnvelopeOf("<r><v>1</v></r>"), {}), {0, 0}), "1");
  EXPECT_TRUE(parser.WorthKeeping());
  EXPECT_EQ(ValueAt(parser.Parse(ManyNames(2000), {}), {0, 0}), "many");
  EXPECT_FALSE(parser.WorthKeeping());
}

TEST(KeptReplyParser, ServesManyThreadsAtOnce) {
  ReplyParsers kept;
  std::vector<std::string> wrong(8);
  std::vector<std::jthread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string value = std::to_string(t) + "-" + std::to_string(i);
        const std::string read = ValueAt(kept.Parse(SoapEnvelopeOf("<r><v>" + value + "</v></r>"), {}), {0, 0});
        if (read != value) wrong[t] = read + " for " + value;
      }
    });
  }
  threads.clear();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
}

}  // namespace
}  // namespace sms
