/*
 * Checks the timetable that decides what a delivery report says, with the time since sending
 * passed in as a plain duration, so no test waits. ReportResult answers for the batch as a whole:
 * too early, held in the queue, ready or expired. RecipientState gives the state of one number at
 * a given age, and HoldsBatchInQueue tells whether a number holds its batch back. The tables probe
 * both sides of most milestones, since an error there is most likely by one step.
 */
#include "DeliveryProgress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sandbox {
namespace {

using namespace std::chrono;
using State = DeliveryState;

// heldInQueue is passed in directly, so these rows do not depend on which recipient holds a batch.
struct ReportCase {
  const char* name;
  bool heldInQueue;
  system_clock::duration sinceSending;
  DeliveryResult expected;
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const ReportCase& row, std::ostream* out) { *out << row.name; }

class ReportResultTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportResultTest, FollowsTheBatchsAge) {
  EXPECT_EQ(ReportResult(GetParam().heldInQueue, GetParam().sinceSending), GetParam().expected);
}

// Each milestone belongs to the period it opens: 59.999 s is too early and 60 s is done. A held
// batch shares the first minute, stays in the operator's queue from 60 s until just before 10
// minutes and is done from then on. At 7 days the report period is over, and that applies to held
// batches too.
INSTANTIATE_TEST_SUITE_P(
    Milestones, ReportResultTest,
    ::testing::Values(ReportCase{"JustSent", false, seconds(0), DeliveryResult::TooEarly},
                      ReportCase{"LastMomentOfTheFirstMinute", false, milliseconds(59'999), DeliveryResult::TooEarly},
                      ReportCase{"OneMinuteAfter", false, seconds(60), DeliveryResult::Done},
                      ReportCase{"HeldBatchInItsFirstMinute", true, seconds(30), DeliveryResult::TooEarly},
                      ReportCase{"HeldBatchAfterAMinute", true, seconds(60), DeliveryResult::InOperatorQueue},
                      ReportCase{"HeldBatchJustBeforeRelease", true, minutes(10) - milliseconds(1),
                                 DeliveryResult::InOperatorQueue},
                      ReportCase{"HeldBatchReleased", true, minutes(10), DeliveryResult::Done},
                      ReportCase{"LastMomentOfTheWeek", false, days(7) - milliseconds(1), DeliveryResult::Done},
                      ReportCase{"AWeekAfter", false, days(7), DeliveryResult::ReportPeriodOver},
                      ReportCase{"HeldBatchAWeekAfter", true, days(8), DeliveryResult::ReportPeriodOver}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// The states one recipient shows at 60 s, 90 s and 120 s after sending, and a week later.
struct ProgressCase {
  // Also the test's name, so it must be unique and free of spaces and punctuation.
  const char* name;
  const char* recipient;
  State atOneMinute;
  State atNinetySeconds;
  State atTwoMinutes;
};

void PrintTo(const ProgressCase& row, std::ostream* out) { *out << row.name; }

class RecipientStateTest : public ::testing::TestWithParam<ProgressCase> {};

// Reads each state at the start of its period and one second before the next: 60 and 89 s, 90 and
// 119 s. The state at 120 s must still stand after six days, within the week in which a report can
// be had.
TEST_P(RecipientStateTest, ProgressesThroughTheOperator) {
  const ProgressCase& row = GetParam();
  EXPECT_EQ(RecipientState(row.recipient, seconds(60)), row.atOneMinute);
  EXPECT_EQ(RecipientState(row.recipient, seconds(89)), row.atOneMinute);
  EXPECT_EQ(RecipientState(row.recipient, seconds(90)), row.atNinetySeconds);
  EXPECT_EQ(RecipientState(row.recipient, seconds(119)), row.atNinetySeconds);
  EXPECT_EQ(RecipientState(row.recipient, seconds(120)), row.atTwoMinutes);
  EXPECT_EQ(RecipientState(row.recipient, days(6)), row.atTwoMinutes);
}

// The numbers 09000000000 to 09000000010 choose their outcome by their last two digits. Those that
// fail on the way to the operator (03, 06, 09 and 10) show it at 90 s. Those that fail later (02,
// 04, 07 and 08) first show ReachedOperator and change at 120 s. 00 and 05 stop at an intermediate
// state for good. 11 lies past the last code, and 090000000070 has one digit too many, so both
// behave like an ordinary number.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RecipientStateTest,
    ::testing::Values(
        ProgressCase{"OrdinaryNumber", "09121234567", State::SentToOperator, State::ReachedOperator, State::Delivered},
        ProgressCase{"StaysWithTheOperatorsSender", "09000000000", State::SentToOperator, State::SentToOperator,
                     State::SentToOperator},
        ProgressCase{"Delivered", "09000000001", State::SentToOperator, State::ReachedOperator, State::Delivered},
        ProgressCase{"NotDeliveredToHandset", "09000000002", State::SentToOperator, State::ReachedOperator,
                     State::NotDelivered},
        ProgressCase{"OperatorError", "09000000003", State::SentToOperator, State::OperatorError, State::OperatorError},
        ProgressCase{"UnknownError", "09000000004", State::SentToOperator, State::ReachedOperator, State::UnknownError},
        ProgressCase{"StaysAtTheOperator", "09000000005", State::SentToOperator, State::ReachedOperator,
                     State::ReachedOperator},
        ProgressCase{"NeverReachesTheOperator", "09000000006", State::SentToOperator, State::NotReachedOperator,
                     State::NotReachedOperator},
        ProgressCase{"BlockedByDestination", "09000000007", State::SentToOperator, State::ReachedOperator,
                     State::BlockedByDestination},
        ProgressCase{"Unknown", "09000000008", State::SentToOperator, State::ReachedOperator, State::Unknown},
        ProgressCase{"RejectedByOperator", "09000000009", State::SentToOperator, State::RejectedByOperator,
                     State::RejectedByOperator},
        ProgressCase{"CanceledByOperator", "09000000010", State::SentToOperator, State::CanceledByOperator,
                     State::CanceledByOperator},
        ProgressCase{"BeyondTheStateCodesIsOrdinary", "09000000011", State::SentToOperator, State::ReachedOperator,
                     State::Delivered},
        ProgressCase{"AutoReplyNumberIsDelivered", "09000000099", State::SentToOperator, State::ReachedOperator,
                     State::Delivered},
        ProgressCase{"LongerNumberIsOrdinary", "090000000070", State::SentToOperator, State::ReachedOperator,
                     State::Delivered}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// Even 09000000009, which is rejected from 90 s on, shows nothing of it in the first minute.
TEST(RecipientState, BeforeTheReportIsAvailableEveryoneIsWithTheOperatorsSender) {
  EXPECT_EQ(RecipientState("09000000009", seconds(0)), State::SentToOperator);
  EXPECT_EQ(RecipientState("09121234567", seconds(59)), State::SentToOperator);
}

// The whole number has to match: the last one tried is the queue number without its final digit,
// which a comparison by prefix could take for it.
TEST(HoldsBatchInQueue, OnlyForTheQueueNumber) {
  EXPECT_TRUE(HoldsBatchInQueue("09000000098"));
  EXPECT_FALSE(HoldsBatchInQueue("09000000099"));
  EXPECT_FALSE(HoldsBatchInQueue("0900000009"));
}

}  // namespace
}  // namespace sandbox
