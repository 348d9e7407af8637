// The delivery report: the result code first, then the numbers and states pairwise.
#include <gtest/gtest.h>

#include <smsdesk/Client.h>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::Element;
using testing::GetBatchDeliveryReply;
using testing::OperationReply;
using testing::RecordingContext;
using testing::ScriptedServer;

// One reply and what the call makes of it. The lists are given before and after because the
// operation changes them in place. fails is separate from expectedResult: a reply can give result
// 0 and still break off in its lists, which is reported as a failure.
struct DeliveryCase {
  const char* name;
  std::string reply;
  ArrayOfString numbersBefore;
  ArrayOfInteger statesBefore;
  std::int32_t expectedResult;
  ArrayOfString expectedNumbers;
  ArrayOfInteger expectedStates;
  bool fails;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
  // raw bytes of the struct.
  friend void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }
};

class DeliveryReplies : public ::testing::TestWithParam<DeliveryCase> {};

// Calls the operation with copies of the row's lists, then checks the result, both lists and the
// failure notice together, since a broken reply may leave any mix of them.
TEST_P(DeliveryReplies, FillTheListsOnlyForResultZero) {
  const DeliveryCase& c = GetParam();
  ScriptedServer server(std::vector<std::string>{c.reply});
  const RecordingContext recording(server);
  ArrayOfString numbers = c.numbersBefore;
  ArrayOfInteger states = c.statesBefore;
  EXPECT_EQ(TSendSmsWS::GetBatchDelivery("u", "p", 987, numbers, states, 1, 10, recording.Context()),
            c.expectedResult);
  EXPECT_EQ(numbers, c.expectedNumbers);
  EXPECT_EQ(states, c.expectedStates);
  // The notice tells apart calls that return the same number: the result "abc" gives -1 without a
  // notice, an HTTP 500 gives -1 with one.
  EXPECT_EQ(recording.Notices(), c.fails ? testing::OneFailureNotice() : std::vector<std::string>{});
}

// Three entries, so that a reply of one entry has to shrink the lists and a reply of four has to
// grow them.
const ArrayOfString kOldNumbers{"old1", "old2", "old3"};
const ArrayOfInteger kOldStates{7, 8, 9};

// The failing rows show how far the reading got. Both lists take the count of numbers, filled with
// empty text and 0, and are then filled pair by pair, number before state. With the numbers
// "0912", "0935" and the states "", "2", the first number is stored, its state fails and the
// reading stops, which leaves {"0912", ""} and {0, 0}. With only the state "1", the second number
// is stored before its state is missed: {"0912", "0935"} and {1, 0}.
INSTANTIATE_TEST_SUITE_P(
    Table, DeliveryReplies,
    ::testing::Values(
        DeliveryCase{"NoSuchBatchLeavesTheListsAsPassed", GetBatchDeliveryReply("-2", {"0912"}, {"1"}),
                     kOldNumbers, kOldStates, -2, kOldNumbers, kOldStates, false},
        DeliveryCase{"OtherCodeLeavesTheLists", GetBatchDeliveryReply("-5", {}, {}), kOldNumbers, kOldStates,
                     -5, kOldNumbers, kOldStates, false},
        DeliveryCase{"LettersAsResultReadMinusOne", GetBatchDeliveryReply("abc", {"0912"}, {"1"}), kOldNumbers,
                     kOldStates, -1, kOldNumbers, kOldStates, false},
        DeliveryCase{"EmptyListsResizeToNothing", GetBatchDeliveryReply("0", {}, {}), kOldNumbers, kOldStates,
                     0, {}, {}, false},
        DeliveryCase{"PairsInOrder", GetBatchDeliveryReply("0", {"0912", "0935"}, {"1", "2"}), {}, {}, 0,
                     {"0912", "0935"}, {1, 2}, false},
        DeliveryCase{"ShorterListReplacesLongerOne", GetBatchDeliveryReply("0", {"0912"}, {"5"}), kOldNumbers,
                     kOldStates, 0, {"0912"}, {5}, false},
        DeliveryCase{"LongerListReplacesShorterOne",
                     GetBatchDeliveryReply("0", {"0912", "0935", "0936", "0937"}, {"0", "1", "2", "3"}),
                     kOldNumbers, kOldStates, 0, {"0912", "0935", "0936", "0937"}, {0, 1, 2, 3}, false},
        DeliveryCase{"RecipientOfSpacesReadsAsWritten",
                     GetBatchDeliveryReply("0", {"   ", "0935"}, {"1", "2"}), {}, {}, 0,
                     {"   ", "0935"}, {1, 2}, false},
        DeliveryCase{"NonNumericStateReadsMinusEight", GetBatchDeliveryReply("0", {"0912", "0935"}, {"1", "x"}),
                     {}, {}, 0, {"0912", "0935"}, {1, -8}, false},
        DeliveryCase{"FewerStatesThanNumbers", GetBatchDeliveryReply("0", {"0912", "0935"}, {"1"}), {}, {}, 0,
                     {"0912", "0935"}, {1, 0}, true},
        DeliveryCase{"NumberWithoutTextStopsTheReading", GetBatchDeliveryReply("0", {"0912", ""}, {"1", "2"}),
                     {}, {}, 0, {"0912", ""}, {1, 0}, true},
        DeliveryCase{"StateWithoutTextStopsTheReading", GetBatchDeliveryReply("0", {"0912", "0935"}, {"", "2"}),
                     {}, {}, 0, {"0912", ""}, {0, 0}, true},
        DeliveryCase{"NoListsAfterResultZero",
                     OperationReply("GetBatchDelivery", {Element("GetBatchDeliveryResult", "0")}),
                     kOldNumbers, kOldStates, 0, kOldNumbers, kOldStates, true},
        DeliveryCase{"ResultWithoutText",
                     OperationReply("GetBatchDelivery", {"<GetBatchDeliveryResult/>"}), kOldNumbers,
                     kOldStates, -1, kOldNumbers, kOldStates, true},
        DeliveryCase{"Fault", testing::HttpReply(500, ""), kOldNumbers, kOldStates, -1, kOldNumbers,
                     kOldStates, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The client keeps a state as the service wrote it, past 32 bits too, so that one it does not
// define is told as written; the window's operation reads the Part's 32-bit rule, -8 past it.
TEST(DeliveryStatesAsWritten, AreKeptPastThirtyTwoBitsByTheClientAndReadAsTheRuleSaysByTheOperation) {
  // Each state tests a limit: 99999999999 passes 32 bits but fits in 64, -2147483648 is the lowest
  // 32-bit value, and the twenty-digit one passes 64 bits too, so it reads -8 on both sides.
  const std::string reply = GetBatchDeliveryReply(
      "0", {"1", "2", "3", "4", "5"}, {"99999999999", "-2147483648", "x", "1", "98765432109876543210"});
  ScriptedServer server(std::vector<std::string>{reply});
  const Client client(testing::SettingsFor(server));
  const Outcome<DeliveryPage> page = client.GetBatchDelivery("u", "p", 987, 1, 10);
  ASSERT_TRUE(page) << page.failure().detail;
  EXPECT_EQ(page.value().states, (std::vector<DeliveryState>{99999999999, INT32_MIN, -8, 1, -8}));

  const RecordingContext recording(server);
  ArrayOfString numbers;
  ArrayOfInteger states;
  EXPECT_EQ(TSendSmsWS::GetBatchDelivery("u", "p", 987, numbers, states, 1, 10, recording.Context()), 0);
  // Only the first entry differs from the client's list: 99999999999 does not fit ArrayOfInteger
  // and turns into -8, the same value as for the letter x.
  EXPECT_EQ(states, (ArrayOfInteger{-8, INT32_MIN, -8, 1, -8}));
  EXPECT_TRUE(recording.Notices().empty());
}

// A page of more entries than asked is refused: the failure value, and the lists as passed.
TEST(DeliveryPageBound, LeavesTheListsAsPassedForAPageOfMoreEntriesThanAsked) {
  // The reply is well formed with result 0 and three full pairs; only its length against the 2
  // entries asked for below makes it fail.
  ScriptedServer server(std::vector<std::string>{GetBatchDeliveryReply("0", {"1", "2", "3"}, {"1", "1", "1"})});
  const RecordingContext recording(server);
  ArrayOfString numbers = kOldNumbers;
  ArrayOfInteger states = kOldStates;
  EXPECT_EQ(TSendSmsWS::GetBatchDelivery("u", "secret-1", 987, numbers, states, 1, 2, recording.Context()), -1);
  EXPECT_EQ(numbers, kOldNumbers);
  EXPECT_EQ(states, kOldStates);
  EXPECT_EQ(recording.Details(),
            std::vector<std::string>{"the reply lists more than the 2 entries asked for; the request was sent in full"});
}

// The lists a reply asks for count against the reply's memory bound before they are made.
TEST(DeliveryMemoryBound, LeavesTheListsAsPassedWhenTheirEntriesWouldPassIt) {
  // The call asks for 4000 entries as well, so the page bound is met and only the memory bound can
  // refuse the lists.
  const std::vector<std::string> items(4000, "0912");
  ScriptedServer server(std::vector<std::string>{GetBatchDeliveryReply("0", items, items)});
  const RecordingContext recording(server);
  ServiceContext context = recording.Context();
  // 200 * 1024 is 204800 bytes, about 51 for each of the 4000 pairs. A change in what the tree or
  // the lists take may need another figure here, since the tree has to fit for the test to reach
  // the lists.
  context.settings.maxReplyMemory = 200 * 1024;  // room for the tree, not for the lists too
  ArrayOfString numbers = kOldNumbers;
  ArrayOfInteger states = kOldStates;
  // The result is 0, not -1 as for a page that is too long: the code had been read before the
  // lists were refused, and only the notice tells of the failure.
  EXPECT_EQ(TSendSmsWS::GetBatchDelivery("u", "secret-1", 987, numbers, states, 1, 4000, context), 0);
  EXPECT_EQ(numbers, kOldNumbers);
  EXPECT_EQ(states, kOldStates);
  EXPECT_EQ(recording.Details(),
            std::vector<std::string>{"the reply's 4000 delivery entries would take over 200 KiB of memory; the request was sent in full"});
}

}  // namespace
}  // namespace sms
