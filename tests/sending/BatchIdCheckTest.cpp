/*
 * Checks that a batch id belongs to at most one accepted journal row for the same account and
 * service. The rule is tried at each level: the journal's own state changes, the unique index
 * under them, CollidingBatchId, which looks for a holder before anything is written, and
 * RecordSendOutcome, which turns a collision into an unknown row. The last test upgrades an older
 * journal that already breaks the rule. Most tests first accept a row as the holder of id 987 and
 * then offer the same id to a second row.
 */
#include <gtest/gtest.h>

#include "BatchIdCheck.h"
#include "JournalFolder.h"
#include "JournalSchema.h"
#include "JournalledSend.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;

class BatchIds : public JournalFolder {
 protected:
  // The base class is set up first because Open() depends on the folder it prepares.
  void SetUp() override {
    JournalFolder::SetUp();
    journal_.emplace(Open());
  }

  // Takes a draft through the normal order, Begin and then MarkAccepted. EXPECT is used because
  // the ASSERT macros return without a value and do not compile in a function that returns one.
  std::int64_t AcceptedRow(BatchDraft draft, std::int32_t batchId) {
    const std::int64_t row = journal_->Begin(draft);
    EXPECT_TRUE(journal_->MarkAccepted(row, batchId));
    return row;
  }

  // Optional because the journal is opened in SetUp, not when the fixture is constructed.
  std::optional<SendJournal> journal_;
};

TEST_F(BatchIds, AnIdAnotherAcceptedRowOfTheAccountAndServiceHoldsIsRefusedNamingThatRow) {
  const std::int64_t holder = AcceptedRow(Draft("first"), 987);
  const std::int64_t row = journal_->Begin(Draft("second"));

  const AcceptResult result = journal_->MarkAccepted(row, 987);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.outcome, AcceptOutcome::IdHeld);
  EXPECT_EQ(result.holder, holder);
  // A refused acceptance leaves the row as Begin wrote it, still Sending and without an id, so it
  // can be settled another way afterwards.
  EXPECT_EQ(journal_->Find(row)->state, BatchState::Sending);
  EXPECT_FALSE(journal_->Find(row)->batchId);

  // Found in the list under that id: the same answer.
  journal_->MarkUnknown(row, "no reply");
  const AcceptResult found = journal_->SettleFound(row, 987, {1500});
  EXPECT_EQ(found.outcome, AcceptOutcome::IdHeld);
  EXPECT_EQ(found.holder, holder);
  EXPECT_EQ(journal_->Find(row)->state, BatchState::Unknown);
  // Asked from the holder's side, so a claim on 1500 left behind by the refused row would show up
  // as another row's. The refusal must drop the claim together with the id.
  EXPECT_FALSE(journal_->IsClaimedByOther(1500, holder));
}

TEST_F(BatchIds, TheUniqueIndexRefusesTwoAcceptedRowsWithOneIdWhateverWritesThem) {
  AcceptedRow(Draft("first"), 987);
  const std::int64_t row = journal_->Begin(Draft("second"));
  // Plain SQL goes around the check in MarkAccepted, so only the index can stop this. The failed
  // statement changes nothing, which lets the next one use the same row.
  EXPECT_THROW(journal_->Database().Execute("UPDATE batches SET state = 'accepted', batch_id = 987 WHERE id = " +
                                            std::to_string(row)),
               SqliteError);
  // Rows that are not accepted may carry it (a refused row's leftovers, a settled maybe).
  EXPECT_NO_THROW(journal_->Database().Execute("UPDATE batches SET state = 'unknown', batch_id = 987 WHERE id = " +
                                               std::to_string(row)));
}

// Each draft differs from the first in one part, the user name or the endpoint, which shows that
// both belong to the key beside the id.
TEST_F(BatchIds, TheSameIdFromAnotherAccountOrServiceIsAnotherBatch) {
  AcceptedRow(Draft("first"), 987);
  BatchDraft otherAccount = Draft("second");
  otherAccount.userName = "someone";
  BatchDraft otherService = Draft("third");
  otherService.endpoint = "http://127.0.0.1:2/SendService.svc";
  for (const BatchDraft& draft : {otherAccount, otherService}) {
    const std::int64_t row = journal_->Begin(draft);
    EXPECT_TRUE(journal_->MarkAccepted(row, 987)) << draft.userName << " " << draft.endpoint;
    // By now the row holds 987 itself, and neither its own entry nor the first row's may count as
    // a collision.
    EXPECT_FALSE(CollidingBatchId(*journal_, row, sms::SendResult{0, 987}));
  }
}

// A collision needs an answer with code 0 and an id that a different accepted row holds. The four
// other calls each miss one of these: a free id, a refusal code, a failed exchange, and the holder
// asking about its own id.
TEST_F(BatchIds, TheCheckBeforeWritingNamesTheHolderOnlyForAnAcceptedAnswer) {
  const std::int64_t holder = AcceptedRow(Draft("first"), 987);
  const std::int64_t row = journal_->Begin(Draft("second"));
  const auto collision = CollidingBatchId(*journal_, row, sms::SendResult{0, 987});
  ASSERT_TRUE(collision);
  EXPECT_EQ(*collision, "batch id 987 was already given to journal row " + std::to_string(holder) +
                            ", so it is not the service's answer for this batch");
  EXPECT_FALSE(CollidingBatchId(*journal_, row, sms::SendResult{0, 988}));
  EXPECT_FALSE(CollidingBatchId(*journal_, row, sms::SendResult{8, 987}));  // refused: no id to hold
  EXPECT_FALSE(CollidingBatchId(*journal_, row, sms::Failure{sms::FailureKind::TimedOut, "no reply"}));
  EXPECT_FALSE(CollidingBatchId(*journal_, holder, sms::SendResult{0, 987}));  // its own id
}

TEST_F(BatchIds, AnAcceptedAnswerWithAHeldIdIsRecordedAsAMaybeSayingWhy) {
  const std::int64_t holder = AcceptedRow(Draft("first"), 987);
  const std::int64_t row = journal_->Begin(Draft("second"));
  // The answer has code 0, yet the row becomes Unknown rather than Accepted. Its detail names the
  // id and the holding row, and the holder stays as it was.
  EXPECT_EQ(RecordSendOutcome(*journal_, row, sms::SendResult{0, 987}), BatchState::Unknown);
  const auto batch = journal_->Find(row);
  EXPECT_EQ(batch->state, BatchState::Unknown);
  EXPECT_EQ(batch->detail, HeldBatchIdDetail(987, holder));
  EXPECT_EQ(journal_->Find(holder)->state, BatchState::Accepted);
}

// A journal written before the index: its schema steps up to 3, rows put in as that version wrote them.
TEST_F(BatchIds, AnOlderJournalWithOneIdOnSeveralAcceptedRowsOpensKeepingItOnTheFirstOnly) {
  // Open() is called further down and must find this file, so folder_ is pointed here and the
  // journal's usual file name is used.
  folder_ = root_ / "older";
  std::filesystem::create_directories(folder_);
  {
    // The inner block closes this connection before the journal opens the same file.
    SqliteDatabase old(folder_ / kJournalFileName, true);
    for (const SchemaStep& step : SchemaSteps()) {
      // Stopping at the first later step relies on SchemaSteps() being in ascending version order.
      if (step.version > 3) break;
      old.Execute(step.sql);
    }
    // The steps are run directly here, so the version must be set by hand. Left at SQLite's
    // default of 0, the file would not pass for a version 3 journal.
    old.Execute("PRAGMA user_version = 3");
    const std::string columns =
        "INSERT INTO batches (endpoint, user_name, sender, text, flash, written_utc, written_service_clock, "
        "state, batch_id, updated_utc, owner_process) VALUES ";
    const auto row = [](const char* user, const char* state, const char* id) {
      return std::string("('http://127.0.0.1:1/SendService.svc', '") + user + "', '30001', 't', 0, " +
             "'2026-01-31T08:00:00.000Z', '2026-01-31T12:30:00.000', '" + state + "', " + id +
             ", '2026-01-31T08:00:01.000Z', 1)";
    };
    // The rows get ids 1 to 6 in this order, and the checks below rely on that. Rows 1 to 3 share
    // account and batch id, row 4 has another user, row 5 another batch id, and row 6 is refused.
    old.Execute(columns + row("demo", "accepted", "500") + ", " + row("demo", "accepted", "500") + ", " +
                row("demo", "accepted", "500") + ", " + row("someone", "accepted", "500") + ", " +
                row("demo", "accepted", "501") + ", " + row("demo", "refused", "500"));
  }

  SendJournal journal = Open();
  EXPECT_EQ(journal.Database().IntegerOf("PRAGMA user_version"), LatestSchemaVersion());
  const auto state = [&](std::int64_t row) { return journal.Find(row)->state; };
  EXPECT_EQ(state(1), BatchState::Accepted);
  EXPECT_EQ(journal.Find(1)->batchId, 500);
  // The later duplicates lose their batch id, which survives only in the detail beside the number
  // of the row that kept it.
  for (const std::int64_t row : {2, 3}) {
    EXPECT_EQ(state(row), BatchState::Unknown) << row;
    EXPECT_EQ(journal.Find(row)->detail, HeldBatchIdDetail(500, 1)) << row;
    EXPECT_FALSE(journal.Find(row)->batchId);
  }
  EXPECT_EQ(state(4), BatchState::Accepted);  // another account
  EXPECT_EQ(state(5), BatchState::Accepted);
  EXPECT_EQ(state(6), BatchState::Refused);
  // The maybes are open again: settling from the list picks them up.
  EXPECT_EQ(journal.InStates({BatchState::Unknown}).size(), 2u);
  const std::int64_t next = journal.Begin(Draft());
  // The rule also holds for new rows after the upgrade: 500 is refused, with row 1 named as its
  // holder.
  EXPECT_EQ(journal.MarkAccepted(next, 500).holder, 1);
}

}  // namespace
