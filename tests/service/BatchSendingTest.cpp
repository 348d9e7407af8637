// Sending a batch: the identifier is read and stored first, then the result code.
#include <gtest/gtest.h>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::Element;
using testing::OperationReply;
using testing::RecordingContext;
using testing::ScriptedServer;

// No reply here carries this identifier, so finding it after a call shows that nothing was stored.
constexpr std::int32_t kUntouched = 555;

// The result and the identifier are expected separately, because the operation can store an
// identifier and still return the failure value.
struct SendCase {
  const char* name;
  std::string reply;
  std::int32_t expectedResult;
  std::int32_t expectedId;
  bool fails;
  friend void PrintTo(const SendCase& c, std::ostream* out) { *out << c.name; }
};

// Both values are passed as text, so that a row can give letters, a trailing space or a number
// past 32 bits.
std::string SendReply(const std::string& result, const std::string& id) {
  return OperationReply("SendBatchSms",
                        {Element("SendBatchSmsResult", result), Element("batchSmsId", id)});
}

class SendReplies : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendReplies, GiveTheResultAndStoreTheIdentifier) {
  ScriptedServer server(std::vector<std::string>{GetParam().reply});
  const RecordingContext recording(server);
  std::int32_t id = kUntouched;
  EXPECT_EQ(TSendSmsWS::SendBatchSms("u", "p", {"0912"}, "30001", "hi", false, id, recording.Context()),
            GetParam().expectedResult);
  EXPECT_EQ(id, GetParam().expectedId);
  // The result -1 alone does not show a failure: "abc" as result reads as -1 without a notice,
  // while a missing identifier gives -1 with one.
  EXPECT_EQ(recording.Notices(),
            GetParam().fails ? testing::OneFailureNotice() : std::vector<std::string>{});
}

// Numbers may be hexadecimal: "$A" reads as 10 and "0x10" as 16. An unreadable identifier counts
// as a failure only beside result 0: "5" with "xyz" gives 5 and -1 without a notice, "0" with
// "xyz" gives -1 and a notice. The limit is the 32-bit range: 2147483647 is accepted, 2147483648
// reads as -1 and fails. In rows that expect kUntouched, the reading ended before an identifier
// was stored.
INSTANTIATE_TEST_SUITE_P(
    Table, SendReplies,
    ::testing::Values(
        SendCase{"Accepted", SendReply("0", "987"), 0, 987, false},
        SendCase{"RecipientLimitStillSetsTheId", SendReply("5", "42"), 5, 42, false},
        SendCase{"HexadecimalForms", SendReply("$A", "0x10"), 10, 16, false},
        SendCase{"LettersAsResultReadMinusOne", SendReply("abc", "987"), -1, 987, false},
        SendCase{"TrailingSpaceReadsMinusOne", SendReply("0 ", "987"), -1, 987, false},
        SendCase{"LettersAsIdReadMinusOne", SendReply("5", "xyz"), 5, -1, false},
        // An acceptance under an id that no later call can name is not the service's answer:
        // the failure value, with the id as read.
        SendCase{"AcceptedUnderLettersFails", SendReply("0", "xyz"), -1, -1, true},
        SendCase{"AcceptedUnderZeroFails", SendReply("0", "0"), -1, 0, true},
        SendCase{"AcceptedUnderANegativeIdFails", SendReply("0", "-5"), -1, -5, true},
        SendCase{"AcceptedUnderAnIdPast32BitsFails", SendReply("0", "2147483648"), -1, -1, true},
        SendCase{"AcceptedUnderTwentyDigitsFails", SendReply("0", "12345678901234567890"), -1, -1, true},
        SendCase{"AcceptedUnderTheLargestIdIsAccepted", SendReply("0", "2147483647"), 0, 2147483647, false},
        SendCase{"SingleChild", OperationReply("SendBatchSms", {Element("SendBatchSmsResult", "0")}),
                 -1, kUntouched, true},
        SendCase{"IdWithoutText",
                 OperationReply("SendBatchSms", {Element("SendBatchSmsResult", "0"), "<batchSmsId/>"}),
                 -1, kUntouched, true},
        // The identifier was read and stored before the result failed.
        SendCase{"ResultWithoutTextKeepsTheStoredId",
                 OperationReply("SendBatchSms", {"<SendBatchSmsResult/>", Element("batchSmsId", "987")}),
                 -1, 987, true},
        SendCase{"EmptyResponse", OperationReply("SendBatchSms", {}), -1, kUntouched, true},
        SendCase{"Fault", testing::HttpReply(500, ""), -1, kUntouched, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sms
