// The credit and inbox queries: what they return for each reply, and when they tell the
// failure notice.
#include <gtest/gtest.h>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::Element;
using testing::HttpReply;
using testing::OperationReply;
using testing::RecordingContext;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::SoapReply;

// One table row, shared by both queries: T is double for the credit and std::int32_t for the inbox
// count.
template <typename T>
struct QueryCase {
  const char* name;
  ScriptStep reply;
  T expected;
  bool fails;  // the exchange fails: one failure notice
  // GoogleTest finds this through argument-dependent lookup, so a failing row is reported by its
  // name and not as a dump of the object's bytes.
  friend void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }
};

// The whole list of notices is compared, so a failing call that reports twice is caught just like
// a successful one that reports at all.
std::vector<std::string> NoticesFor(bool fails) {
  return fails ? testing::OneFailureNotice() : std::vector<std::string>{};
}

std::string CreditReply(const std::string& result) {
  return OperationReply("GetCredit", {Element("GetCreditResult", result)});
}

using CreditCase = QueryCase<double>;
class CreditReplies : public ::testing::TestWithParam<CreditCase> {};

TEST_P(CreditReplies, GiveTheCreditOrZeroAfterANotice) {
  ScriptedServer server({GetParam().reply});
  // The short reply timeout is there for the SilentServer row, which ends only when this time has
  // passed. The other rows have their answer ready and do not wait for it.
  const RecordingContext recording(server, 300ms);
  // Comparing doubles exactly works here because the expected values, such as 1234.5, 12.5 and
  // 1e15, have an exact binary form.
  EXPECT_EQ(TSendSmsWS::GetCredit("u1", "p1", recording.Context()), GetParam().expected);
  EXPECT_EQ(recording.Notices(), NoticesFor(GetParam().fails));
}

// The status is 200 and the body alone would read as a number, so the rows using it show that a
// bare value outside an envelope is still a failure.
const std::string kNotXml = HttpReply(200, "1234.5");

// Codes such as -1 and -2 come back as the credit, without a notice. ZeroFromTheService and
// Letters both give 0.0, so only the notice separates a real zero from a failure.
// OtherEnvelopePrefix has the right envelope namespace and a readable 5, yet it is expected to
// fail because of the prefix alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CreditReplies,
    ::testing::Values(
        CreditCase{"Credit", {CreditReply("1234.5")}, 1234.5, false},
        CreditCase{"WrongCredentialsCode", {CreditReply("-1")}, -1.0, false},
        CreditCase{"InactiveUserCode", {CreditReply("-2")}, -2.0, false},
        CreditCase{"ZeroFromTheService", {CreditReply("0")}, 0.0, false},
        CreditCase{"Exponent", {CreditReply("1E+15")}, 1e15, false},
        CreditCase{"SpacesAround", {CreditReply(" 12.5 ")}, 12.5, false},
        CreditCase{"DecimalComma", {CreditReply("12,5")}, 0.0, true},
        CreditCase{"Letters", {CreditReply("abc")}, 0.0, true},
        CreditCase{"EmptyResultElement", {OperationReply("GetCredit", {"<GetCreditResult/>"})}, 0.0, true},
        CreditCase{"ElementInsideResult", {CreditReply("<x>5</x>")}, 0.0, true},
        CreditCase{"NoResultElement", {OperationReply("GetCredit", {})}, 0.0, true},
        CreditCase{"OtherEnvelopePrefix",
                   {HttpReply(200, R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                                   "<soap:Body>" +
                                   testing::ResponseElement("GetCredit", "<GetCreditResult>5</GetCreditResult>") +
                                   "</soap:Body></soap:Envelope>")},
                   0.0, true},
        CreditCase{"Fault", {HttpReply(500, testing::SoapEnvelopeOf("<s:Fault/>"))}, 0.0, true},
        CreditCase{"NotXml", {kNotXml}, 0.0, true},
        CreditCase{"SilentServer", {"", false}, 0.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

std::string InboxReply(const std::string& result) {
  return OperationReply("GetInboxCount", {Element("GetInboxCountResult", result)});
}

using InboxCase = QueryCase<std::int32_t>;
class InboxReplies : public ::testing::TestWithParam<InboxCase> {};

// The failure value -1 is also what the service answers for wrong credentials, so the value proves
// little by itself and the notice check is what separates those rows.
TEST_P(InboxReplies, GiveTheCountOrMinusOneAfterANotice) {
  ScriptedServer server({GetParam().reply});
  const RecordingContext recording(server, 300ms);
  EXPECT_EQ(TSendSmsWS::GetInboxCount("u1", "p1", true, recording.Context()), GetParam().expected);
  EXPECT_EQ(recording.Notices(), NoticesFor(GetParam().fails));
}

// The count is read more strictly than the credit: leading spaces pass, but a trailing one fails,
// while " 12.5 " is a valid credit. A dollar sign marks hexadecimal, so $1F is 1 * 16 + 15 = 31.
// 2147483648 is one more than the largest 32-bit signed value and has to fail, not wrap round to a
// negative count.
INSTANTIATE_TEST_SUITE_P(
    Table, InboxReplies,
    ::testing::Values(
        InboxCase{"Count", {InboxReply("3")}, 3, false},
        InboxCase{"WrongCredentialsCode", {InboxReply("-1")}, -1, false},
        InboxCase{"LeadingSpaces", {InboxReply(" 42")}, 42, false},
        InboxCase{"Hexadecimal", {InboxReply("$1F")}, 31, false},
        InboxCase{"TrailingSpace", {InboxReply("12 ")}, -1, true},
        InboxCase{"Letters", {InboxReply("abc")}, -1, true},
        InboxCase{"Fraction", {InboxReply("3.0")}, -1, true},
        InboxCase{"OutOfRange", {InboxReply("2147483648")}, -1, true},
        InboxCase{"EmptyResultElement", {OperationReply("GetInboxCount", {"<GetInboxCountResult/>"})}, -1, true},
        InboxCase{"Fault", {HttpReply(500, "")}, -1, true},
        InboxCase{"NotXml", {kNotXml}, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The failing call runs first, so a notice list shared between contexts would already hold an
// entry when the second one is checked.
TEST(AccountQueries, ContextsDoNotShareNotices) {
  ScriptedServer failing(std::vector<std::string>{HttpReply(500, "")});
  ScriptedServer answering(std::vector<std::string>{InboxReply("7")});
  const RecordingContext first(failing);
  const RecordingContext second(answering);
  EXPECT_EQ(TSendSmsWS::GetInboxCount("u", "p", false, first.Context()), -1);
  EXPECT_EQ(TSendSmsWS::GetInboxCount("u", "p", false, second.Context()), 7);
  EXPECT_EQ(first.Notices(), testing::OneFailureNotice());
  EXPECT_TRUE(second.Notices().empty());
}

}  // namespace
}  // namespace sms
