// The exchange trace: each request and reply, head and body, with every password masked;
// and no password in any trace or failure detail, whatever the service echoes.
#include <gtest/gtest.h>

#include "HttpTransport.h"
#include "PasswordMasking.h"
#include "ServiceFixtures.h"
#include "SoapEnvelope.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::SoapEnvelopeOf;

// The input text and the exact text expected after masking, so that a change outside the password
// is noticed as well.
struct MaskCase {
  const char* name;
  friend void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }
  std::string xml;
  std::string masked;
};

class PasswordElements : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PasswordElements, AreMaskedToTheirEndTag) {
  EXPECT_EQ(MaskPasswordElements(GetParam().xml), GetParam().masked);
}

// An element counts by its local name, with any prefix, and its attributes are kept. An escaped
// end tag inside the password is still text, so masking runs on to the real one. A self-closing
// element must not start masking, or everything after it would be lost. An element that is never
// closed is masked to the end of the text, because a message cut short may still hold part of the
// password.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordElements,
    ::testing::Values(
        MaskCase{"Plain", "<userName>u1</userName><password>p1</password><x/>",
                 "<userName>u1</userName><password>***</password><x/>"},
        MaskCase{"EntityEscaped", "<password>a&amp;b&lt;/password&gt;&#x3c;</password>",
                 "<password>***</password>"},
        MaskCase{"PrefixedWithAttributes", R"(<a:password xmlns:a="urn:x" b='1'>s3</a:password>)",
                 R"(<a:password xmlns:a="urn:x" b='1'>***</a:password>)"},
        MaskCase{"EveryOne", "<password>1</password><password>2</password>",
                 "<password>***</password><password>***</password>"},
        MaskCase{"SelfClosingHoldsNothing", "<password/><v>p</v>", "<password/><v>p</v>"},
        MaskCase{"OtherNamesKept", "<passwordHint>h</passwordHint><mypassword>m</mypassword>",
                 "<passwordHint>h</passwordHint><mypassword>m</mypassword>"},
        MaskCase{"UnclosedMaskedToTheEnd", "<password>cut sh", "<password>***"},
        MaskCase{"NoPassword", "<a>b</a>", "<a>b</a>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers text where the password stands outside its element, as in an error message. The
// characters & < > have escaped forms, so the plain and the escaped spelling are two different
// strings and both have to be replaced.
TEST(PasswordRedaction, RemovesThePasswordAsWrittenAndEscaped) {
  const PasswordRedaction redaction{{"p&<1>"}};
  EXPECT_EQ(redaction.Apply("bad password p&<1> or p&amp;&lt;1&gt; for u1"),
            "bad password *** or *** for u1");
  // Inside the element a single *** is expected, so the two ways of masking must not add up.
  EXPECT_EQ(redaction.Apply("<password>p&amp;&lt;1&gt;</password>"), "<password>***</password>");
}

// A password with characters that are escaped on the wire, and one of them doubled.
const std::string kPassword = "S3cr&t<>&";
// Built from kPassword, which has to stay above it: objects in one source file are initialised in
// the order they are defined.
const std::string kEscapedPassword = EscapeXmlText(kPassword);

// Everything an exchange showed: each trace text and each failure detail.
class Shown {
 public:
  // Both callbacks capture this, so the object has to stay in place while its context is in use. A
  // copy's callbacks would go on filling the lists of the original.
  explicit Shown(const ScriptedServer& server, std::chrono::milliseconds replyTimeout = 5s)
      : context_{testing::SettingsFor(server, replyTimeout),
                 [this](const ExchangeFailureReport& report) { details_.push_back(report.detail); },
                 [this](const std::string& text) { traces_.push_back(text); }} {}

  const ServiceContext& Context() const { return context_; }
  const std::vector<std::string>& Traces() const { return traces_; }
  const std::vector<std::string>& Details() const { return details_; }

  // Beyond the plain and the escaped spelling it looks for the first four characters alone. They
  // come before anything that needs escaping, so they also reveal a password that was cut short or
  // escaped in some other way.
  void ExpectNoPassword() const {
    for (const auto* texts : {&traces_, &details_}) {
      for (const std::string& text : *texts) {
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
        EXPECT_EQ(text.find(kEscapedPassword), std::string::npos) << text;
        EXPECT_EQ(text.find("S3cr"), std::string::npos) << text;
      }
    }
  }

 private:
  std::vector<std::string> traces_;
  std::vector<std::string> details_;
  ServiceContext context_;
};

TEST(ExchangeTrace, ShowsTheRequestAndTheReplyWithThePasswordMasked) {
  const std::string reply = HttpReply(200, SoapEnvelopeOf("<GetCreditResponse><r>12</r></GetCreditResponse>"));
  ScriptedServer server(std::vector<std::string>{reply});
  Shown shown(server);
  EXPECT_EQ(TSendSmsWS::GetCredit("u1", kPassword, shown.Context()), 12.0);

  ASSERT_EQ(shown.Traces().size(), 2u);
  const std::string sent = server.Requests().at(0);
  const std::size_t at = sent.find(kEscapedPassword);
  ASSERT_NE(at, std::string::npos);
  std::string expected = std::string(sent).replace(at, kEscapedPassword.size(), "***");
  // The request's length would tell the password's; the reply's length stays.
  const std::size_t length = expected.find("Content-Length: ") + 16;
  expected.replace(length, expected.find('\r', length) - length, "***");
  EXPECT_EQ(shown.Traces()[0], expected);
  EXPECT_EQ(shown.Traces()[1], reply);
  shown.ExpectNoPassword();
}

// Whatever a service writes back, the password it was sent never shows.
struct EchoCase {
  const char* name;
  friend void PrintTo(const EchoCase& c, std::ostream* out) { *out << c.name; }
  ScriptStep step;
  // Long enough for a reply that is complete. The row whose reply never ends sets a shorter time,
  // since each of its calls has to wait until it runs out.
  std::chrono::milliseconds replyTimeout = 5s;
};

class EchoedPasswords : public ::testing::TestWithParam<EchoCase> {};

// Runs five operations in turn against the same scripted step. Their results are ignored, because
// only what reaches the trace and failure callbacks matters.
TEST_P(EchoedPasswords, NeverShowInATraceOrADetail) {
  ScriptedServer server({GetParam().step});
  Shown shown(server, GetParam().replyTimeout);
  std::int32_t batchId = 0;
  ArrayOfString numbers;
  ArrayOfInteger states;
  ArrayOfMessageInfoRec messages;
  TSendSmsWS::GetCredit("u1", kPassword, shown.Context());
  TSendSmsWS::GetInboxCount("u1", kPassword, true, shown.Context());
  TSendSmsWS::SendBatchSms("u1", kPassword, {"0912"}, "3000", "hi", false, batchId, shown.Context());
  TSendSmsWS::GetBatchDelivery("u1", kPassword, 5, numbers, states, 1, 10, shown.Context());
  TSendSmsWS::GetMessages("u1", kPassword, 1, {"3000"}, 1, 10, messages, shown.Context());

  // Guards against an empty pass: had nothing been reported, the search for the password would
  // succeed without having looked at any detail.
  EXPECT_FALSE(shown.Details().empty());
  EXPECT_GE(shown.Traces().size(), 5u);  // at least each request
  for (const std::string& trace : shown.Traces()) {
    // Tests whether the trace starts with "POST ", which picks out the requests. Replies are left
    // out because most of them hold no password element to be masked.
    if (trace.rfind("POST ", 0) == 0) {
      EXPECT_NE(trace.find("<password>***</password>"), std::string::npos);
    }
  }
  shown.ExpectNoPassword();
}

// The rows place the password in different parts of a reply: escaped within XML, and plain in the
// status line and in an unfinished body. The last row announces 999 bytes but sends 12, the three
// of the tag and the nine of the password, so each call ends at the 200 ms timeout with a partial
// reply that must not show it either.
INSTANTIATE_TEST_SUITE_P(
    Table, EchoedPasswords,
    ::testing::Values(
        EchoCase{"InTheFaultString",
                 {HttpReply(500, SoapEnvelopeOf("<s:Fault><faultcode>s:Client</faultcode><faultstring>"
                                                "no user u1 with password " + kEscapedPassword +
                                                "</faultstring></s:Fault>"))}},
        EchoCase{"InAPasswordElementOfTheReply",
                 {HttpReply(200, SoapEnvelopeOf("<R><password>" + kEscapedPassword +
                                                "</password></R>"))}},
        EchoCase{"InTheReasonPhrase",
                 {"HTTP/1.1 403 Bad password " + kPassword + "\r\nContent-Length: 0\r\n\r\n"}},
        EchoCase{"InAReplyThatNeverEnds",
                 {"HTTP/1.1 200 OK\r\nContent-Length: 999\r\n\r\n<p>" + kPassword, true, false},
                 200ms}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sms
