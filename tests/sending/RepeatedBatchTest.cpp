// Finding the batch that a send would repeat, in a real journal in a fresh folder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "JournalFolder.h"
#include "RepeatedBatch.h"

namespace {

using namespace smsdesk::sending;
using namespace std::chrono_literals;

// Base for the tests below: Record drives a draft through the journal's own calls, so the search
// meets rows as a real send leaves them.
class RepeatedBatch : public JournalFolder {
 protected:
  // Writes the draft and moves it to the state given; returns when it was written.
  UtcTime Record(SendJournal& journal, const BatchDraft& draft, BatchState state) {
    const std::int64_t row = journal.Begin(draft);
    // The batch number is 900 plus the row, so row 2 carries 902 and a test can tell which row was
    // found. Sending matches none of these three lines and leaves the row as Begin wrote it.
    if (state == BatchState::Accepted) journal.MarkAccepted(row, 900 + static_cast<int>(row));
    if (state == BatchState::Refused) journal.MarkRefused(row, 8);
    if (state == BatchState::Unknown) journal.MarkUnknown(row, "no reply");
    // Read back from the journal instead of taken from the clock, so the time limits are measured
    // from the stored value.
    return journal.Find(row)->writtenUtc;
  }
};

// One row of the table: change gets its own copy of the draft by value, and repeat says whether
// the altered draft still counts as the batch already sent.
struct RepeatCase {
  const char* name;
  BatchDraft (*change)(BatchDraft);
  bool repeat;
};

class RepeatedBatchCases : public RepeatedBatch, public ::testing::WithParamInterface<RepeatCase> {};

BatchDraft Same(BatchDraft draft) { return draft; }
BatchDraft FlashToo(BatchDraft draft) {
  draft.flash = true;
  return draft;
}
BatchDraft OtherText(BatchDraft draft) {
  draft.text += "!";
  return draft;
}
BatchDraft OtherSender(BatchDraft draft) {
  draft.sender = "30002";
  return draft;
}
BatchDraft OtherUser(BatchDraft draft) {
  draft.userName = "trial";
  return draft;
}
BatchDraft OtherService(BatchDraft draft) {
  draft.endpoint = "http://127.0.0.1:2/SendService.svc";
  return draft;
}
BatchDraft OneRecipientFewer(BatchDraft draft) {
  draft.recipients.pop_back();
  return draft;
}
// Needs at least two recipients, with the first and last different; otherwise the swap changes
// nothing and the case would wrongly expect no repeat.
BatchDraft RecipientsReordered(BatchDraft draft) {
  std::swap(draft.recipients.front(), draft.recipients.back());
  return draft;
}

// One minute later is well inside the ten-minute limit, so only the change to the draft can decide
// the result.
TEST_P(RepeatedBatchCases, OnlyTheSameBatchOfTheSameAccountIsARepeat) {
  SendJournal journal = Open();
  const UtcTime written = Record(journal, Draft(), BatchState::Accepted);
  const auto found = AcceptedRepeatOf(journal, GetParam().change(Draft()), written + 1min);
  EXPECT_EQ(found.has_value(), GetParam().repeat);
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RepeatedBatchCases,
    ::testing::Values(RepeatCase{"SameBatch", Same, true},
                      RepeatCase{"FlashDoesNotMatter", FlashToo, true},
                      RepeatCase{"OtherText", OtherText, false},
                      RepeatCase{"OtherSender", OtherSender, false},
                      RepeatCase{"OtherUser", OtherUser, false},
                      RepeatCase{"OtherService", OtherService, false},
                      RepeatCase{"OneRecipientFewer", OneRecipientFewer, false},
                      RepeatCase{"RecipientsInAnotherOrder", RecipientsReordered, false}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// The current time is an argument, so the edge is tested without waiting: exactly ten minutes
// still counts, one millisecond more does not.
TEST_F(RepeatedBatch, OnlyWithinTenMinutesOfItsWriting) {
  SendJournal journal = Open();
  const UtcTime written = Record(journal, Draft(), BatchState::Accepted);
  EXPECT_TRUE(AcceptedRepeatOf(journal, Draft(), written).has_value());
  EXPECT_TRUE(AcceptedRepeatOf(journal, Draft(), written + 10min).has_value());
  EXPECT_FALSE(AcceptedRepeatOf(journal, Draft(), written + 10min + 1ms).has_value());
}

TEST_F(RepeatedBatch, OnlyAnAcceptedBatchCounts) {
  SendJournal journal = Open();
  UtcTime written{};
  // The three rows hold the same draft and were written moments ago, so nothing but their state
  // rules them out.
  for (const BatchState state : {BatchState::Refused, BatchState::Unknown, BatchState::Sending}) {
    written = Record(journal, Draft(), state);
  }
  EXPECT_FALSE(AcceptedRepeatOf(journal, Draft(), written + 1s).has_value());
}

TEST_F(RepeatedBatch, TheNewestOfSeveralIsGiven) {
  SendJournal journal = Open();
  Record(journal, Draft(), BatchState::Accepted);
  const UtcTime second = Record(journal, Draft(), BatchState::Accepted);
  const auto found = AcceptedRepeatOf(journal, Draft(), second + 1s);
  ASSERT_TRUE(found.has_value());
  // Rows in a fresh journal count from 1, so the second is row 2 with batch 900 + 2.
  EXPECT_EQ(found->row, 2);
  EXPECT_EQ(found->batchId, 902);
}

}  // namespace
