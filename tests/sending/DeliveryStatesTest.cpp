#include <gtest/gtest.h>

#include <string>

#include "CodeTexts.h"
#include <smsdesk/DeliveryStates.h>

namespace smsdesk::sending {
namespace {

struct StateCase {
  const char* name;
  DeliveryState state;
  DeliveryProgress progress;
};

class StateProgressTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateProgressTest, ClassifiesTheState) {
  const StateCase& c = GetParam();
  EXPECT_EQ(ProgressOf(c.state), c.progress);
  EXPECT_EQ(IsFinalState(c.state), c.progress != DeliveryProgress::Pending);
}

INSTANTIATE_TEST_SUITE_P(
    States, StateProgressTest,
    ::testing::Values(StateCase{"SentToOperatorMayChange", 0, DeliveryProgress::Pending},
                      StateCase{"AtOperatorMayChange", 5, DeliveryProgress::Pending},
                      StateCase{"NoReportYetMayChange", kNoStateYet, DeliveryProgress::Pending},
                      StateCase{"DeliveredIsFinal", 1, DeliveryProgress::Delivered},
                      StateCase{"NotDelivered", 2, DeliveryProgress::NotDelivered},
                      StateCase{"OperatorError", 3, DeliveryProgress::NotDelivered},
                      StateCase{"UnknownError", 4, DeliveryProgress::NotDelivered},
                      StateCase{"NotReachedOperator", 6, DeliveryProgress::NotDelivered},
                      StateCase{"Blocked", 7, DeliveryProgress::NotDelivered},
                      StateCase{"Unknown", 8, DeliveryProgress::NotDelivered},
                      StateCase{"Rejected", 9, DeliveryProgress::NotDelivered},
                      StateCase{"Cancelled", 10, DeliveryProgress::NotDelivered},
                      StateCase{"ConnectionFailureIsFinal", -1, DeliveryProgress::NotDelivered},
                      // A state the service does not define is never counted final.
                      StateCase{"UnreadableStateIsNeverFinal", -8, DeliveryProgress::Pending},
                      StateCase{"UnlistedStateIsNeverFinal", 42, DeliveryProgress::Pending},
                      StateCase{"LeastOf32BitsIsNeverFinal", INT32_MIN, DeliveryProgress::Pending},
                      StateCase{"PastThirtyTwoBitsIsNeverFinal", 99999999999, DeliveryProgress::Pending}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchResultTest, OnlyTooEarlyAndQueuedAreWorthAskingAgain) {
  EXPECT_TRUE(IsInterimBatchResult(-5));
  EXPECT_TRUE(IsInterimBatchResult(-4));
  for (const std::int32_t code : {0, -1, -2, -3, 1}) EXPECT_FALSE(IsInterimBatchResult(code)) << code;
}

TEST(StateMeaningTest, IsTheServiceTextAndEmptyWithoutAState) {
  EXPECT_EQ(StateMeaning(1), sms::DeliveryStateText(1));
  EXPECT_EQ(StateMeaning(1), "رسيده به گوشي");
  EXPECT_EQ(StateMeaning(kNoStateYet), "");
}

// Whatever the service writes that it does not define is told as written, never as a state
// it defines nor as no state at all.
TEST(StateMeaningTest, NamesAStateTheServiceDoesNotDefineAsWritten) {
  EXPECT_EQ(StateMeaning(42), "unknown state 42");
  EXPECT_EQ(StateMeaning(-8), "unknown state -8");
  EXPECT_EQ(StateMeaning(INT32_MIN), "unknown state -2147483648");
  EXPECT_EQ(StateMeaning(99999999999), "unknown state 99999999999");
  EXPECT_EQ(StateMeaning(4294967297), "unknown state 4294967297") << "not state 1 cut to 32 bits";
}

TEST(DeliveryTotalsTest, CountsEachStateAndEachProgress) {
  DeliveryTotals totals;
  const DeliveryState states[] = {1, 1, 2, 0, 5, 9, kNoStateYet};
  for (const DeliveryState state : states) totals.AddRecipient(state);
  EXPECT_EQ(totals.recipients, 7u);
  EXPECT_EQ(totals.delivered, 2u);
  EXPECT_EQ(totals.notDelivered, 2u);
  EXPECT_EQ(totals.pending, 3u);
  const std::map<DeliveryState, std::size_t> perState{{0, 1}, {1, 2}, {2, 1}, {5, 1}, {9, 1}};
  EXPECT_EQ(totals.perState, perState);
  EXPECT_FALSE(totals.AllFinal());
}

TEST(DeliveryTotalsTest, AddUpAcrossBatches) {
  DeliveryTotals first;
  first.AddRecipient(1);
  first.unknownBatches = 1;
  DeliveryTotals second;
  second.AddRecipient(1);
  second.AddRecipient(7);
  second.AddWithoutReport();
  second.closedBatches = 1;
  first += second;
  EXPECT_EQ(first.recipients, 4u);
  EXPECT_EQ(first.withoutReport, 1u);
  EXPECT_EQ(first.delivered, 2u);
  EXPECT_EQ(first.notDelivered, 1u);
  EXPECT_EQ(first.perState.at(1), 2u);
  EXPECT_EQ(first.unknownBatches, 1u);
  EXPECT_EQ(first.closedBatches, 1u);
  EXPECT_TRUE(first.AllFinal());
}

}  // namespace
}  // namespace smsdesk::sending
