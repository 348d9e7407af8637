// A reply read as its bytes arrive, by a parser kept from one reply to the next, reads as the
// whole reply does with a new parser.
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
  // The prefixes keep a value from ever matching a failure of the same text. The parsed reply is a
  // temporary that lives until the whole string is built.
  try {
    return "value " + ValueAt(parse(document, limits), {0, 0});
  } catch (const ExchangeFailure& failure) {
    return std::string("failure ") + failure.what();
  }
}

std::string ManyNames(int count) {
  std::string elements;
  // Every element has a name of its own, unlike a reply that repeats one name. libxml2 stores each
  // distinct name in a dictionary belonging to the parser, so these make a kept parser grow. The
  // value at {0, 0} stays "many".
  for (int i = 0; i < count; ++i) elements += "<n" + std::to_string(i) + "/>";
  return SoapEnvelopeOf("<r><v>many</v>" + elements + "</r>");
}

// Each reply after one that failed, was stopped or was hostile.
TEST(KeptReplyParser, ReadsEachReplyAsANewParserWould) {
  const auto passed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  // The order is part of the test: good replies follow malformed, refused, timed-out and oversized
  // ones, so state left by one would show in the next.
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
  // One store serves the whole loop. Created inside it, it would give each reply a new parser and
  // the comparison would show nothing.
  ReplyParsers kept;
  const auto keptParse = [&](const std::string& d, const ReplyLimits& l) {
    return ReplyReading::ReadWhole(d, &kept, l);
  };
  const auto newParse = [](const std::string& d, const ReplyLimits& l) { return ReplyDocument::Parse(d, l); };
  for (const auto& reply : replies) {
    EXPECT_EQ(Reading(keptParse, reply.document, reply.limits), Reading(newParse, reply.document, reply.limits))
        << reply.document.substr(0, 60);
  }
}

TEST(KeptReplyParser, IsNotKeptAfterAReplyOfThousandsOfNamesOrAFailedOne) {
  ReplyParsers kept;
  const auto read = [&](const std::string& document) { return Reading(
      [&](const std::string& d, const ReplyLimits& l) { return ReplyReading::ReadWhole(d, &kept, l); }, document); };
  EXPECT_EQ(read(SoapEnvelopeOf("<r><v>1</v></r>")), "value 1");
  EXPECT_EQ(kept.IdleCount(), 1U);
  EXPECT_EQ(read(ManyNames(2000)), "value many");
  // The reply was read in full, yet its parser was dropped instead of going back to the store.
  EXPECT_EQ(kept.IdleCount(), 0U);
  EXPECT_EQ(read(SoapEnvelopeOf("<r><v>2</v></r>")), "value 2");
  EXPECT_EQ(kept.IdleCount(), 1U);
  EXPECT_EQ(read("<a>"), "failure the reply is not XML (line 1: Extra content at the end of the document)");
  // The idle parser was taken out for this reply and not returned after the failure, so the count
  // falls from 1 to 0.
  EXPECT_EQ(kept.IdleCount(), 0U);
  { const ReplyReading callFailedBeforeItsReply(&kept, {}); }
  // A reading destroyed before any byte was written hands its parser back, since nothing has
  // touched it.
  EXPECT_EQ(kept.IdleCount(), 1U);
  {
    ReplyReading droppedHalfWay(&kept, {});
    droppedHalfWay.Write("<s:Envelope");
  }
  // Once bytes were written without a Finish, the parser holds half a document and must not be
  // reused.
  EXPECT_EQ(kept.IdleCount(), 0U);
}

// However the transport splits the body, even within the first bytes that tell the encoding.
TEST(ReplyReadingInPieces, ReadsAsTheWholeReply) {
  const std::string utf16 = [] {
    const std::string ascii = SoapEnvelopeOf("<r><v>16</v></r>");
    std::string bytes = "\xFF\xFE";
    // An ASCII character followed by a zero byte is its UTF-16 little-endian form, matching the FF
    // FE mark.
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  }();
  const std::string documents[] = {
      SoapEnvelopeOf("<r><v>1</v></r>"), utf16, "<a>\n<b>\n</a>", "credit: 12", "<r", "", ManyNames(3000),
      SoapEnvelopeOf("<r><v>" + std::string(200'000, 'x') + "</v></r>"),
  };
  ReplyParsers kept;
  const auto whole = [](const std::string& d, const ReplyLimits& l) { return ReplyDocument::Parse(d, l); };
  // One-byte pieces split the byte-order mark itself, and the odd sizes 3 and 7 split UTF-16
  // characters between writes.
  for (const std::size_t piece : {1, 3, 7, 4096}) {
    const auto inPieces = [&](const std::string& d, const ReplyLimits& l) {
      ReplyReading reading(&kept, l);
      reading.Begin(std::nullopt);
      // substr shortens the last piece to what is left. For the empty document nothing is written,
      // so Finish alone must report the failure.
      for (std::size_t at = 0; at < d.size(); at += piece) reading.Write(std::string_view(d).substr(at, piece));
      return reading.Finish();
    };
    for (const std::string& document : documents) {
      // Both sides are cut to 200 characters, so a mismatch in the 200,000-character value stays
      // printable.
      EXPECT_EQ(Reading(inPieces, document).substr(0, 200), Reading(whole, document).substr(0, 200))
          << piece << "-byte pieces of " << document.substr(0, 40);
    }
  }
}

TEST(KeptReplyParser, ServesManyThreadsAtOnce) {
  ReplyParsers kept;
  // Each thread writes only its own element and the vector is not resized, so no lock is needed.
  std::vector<std::string> wrong(8);
  std::vector<std::jthread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // The text is unique to thread and round, such as 3-17, so a value from another thread's
        // reply is recognised.
        const std::string value = std::to_string(t) + "-" + std::to_string(i);
        const std::string read =
            ValueAt(ReplyReading::ReadWhole(SoapEnvelopeOf("<r><v>" + value + "</v></r>"), &kept, {}), {0, 0});
        if (read != value) wrong[t] = read + " for " + value;
      }
    });
  }
  // Destroying a jthread joins it, so all writes to wrong are finished before the loop below reads
  // it.
  threads.clear();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
}

}  // namespace
}  // namespace sms
