/*
 * Settles journalled batches of unknown fate by looking for them in a made-up list of sent
 * messages. The fixture opens a real journal in a fresh folder and marks a batch unknown; FakeList
 * then serves crafted records in pages to Reconcile or SettleOpenBatches, and the tests check the
 * finding and what the journal holds afterwards. A batch ends as accepted, as not sent, or still
 * unknown when the list cannot decide. Much turns on time: records are placed around the moment
 * the batch was written, and the service's clock is learnt from its Date header or from batches
 * already accepted.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "JournalFolder.h"
#include "JournalTime.h"
#include "JournalledSend.h"
#include "Reconciliation.h"
#include "ServiceConversions.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;
using namespace std::chrono_literals;

// A listed time that the service layer reads back as this UTC moment.
sms::LocalDateTime Listed(UtcTime utc) {
  // Adds the machine's present offset to the UTC moment and keeps the result as a bare local time,
  // the reverse of what reading it does. At +03:30, 10:00 UTC is stored as 13:30.
  const sms::MachineZone zone;
  return sms::LocalDateTime((utc + std::chrono::duration_cast<std::chrono::milliseconds>(
                                       zone.OffsetNow()))
                                .time_since_epoch());
}

// The sender is the one JournalFolder::Draft uses, and the receiver may be one number or several
// joined by commas.
sms::TMessageInfoRec Record(std::int32_t id, std::string content, std::string receiver, UtcTime at) {
  sms::TMessageInfoRec record;
  record.MessageId = id;
  record.Content = std::move(content);
  record.Receiver = std::move(receiver);
  record.Sender = "30001";
  record.ActionDateTime = Listed(at);
  return record;
}

// The service's list of sent messages, newest first, paged as GetMessages pages it. Each
// page's reply carries a Date header dateOffset from this machine's clock (none: no header).
struct FakeList {
  // Must be filled newest first: Listing serves them in this order and does not sort.
  std::vector<sms::TMessageInfoRec> records;
  bool fails = false;
  // How far the service's clock is from ours; 0 is a header in step, no value a reply without the
  // header.
  std::optional<std::chrono::milliseconds> dateOffset = 0ms;
  int pagesAsked = 0;
  std::vector<std::string> senders;

  // The returned function points back at this object, so the list must outlive it, and changes to
  // the fields show in later calls. The count and the sender are noted before a failure is
  // returned, so failed calls are counted too.
  SentListing Listing() {
    return [this](const std::string& sender, std::int32_t index, std::int32_t count) {
      ++pagesAsked;
      senders.push_back(sender);
      if (fails) return ListingPage{std::nullopt, "connection refused"};
      sms::ArrayOfMessageInfoRec page;
      // The index counts from 1: index 4 with a count of 3 gives records[3] to records[5]. Past
      // the end the page is empty, which is how the list shows that it is over.
      for (std::size_t i = static_cast<std::size_t>(index - 1);
           i < records.size() && page.size() < static_cast<std::size_t>(count); ++i) {
        page.push_back(records[i]);
      }
      std::optional<sms::ReplyDate> date;
      if (dateOffset) {
        // One reading of the clock serves as both the base of the header and the time of receipt,
        // so their difference is dateOffset, less the part of a second that a Date header cannot
        // hold.
        const UtcTime now = UtcNow();
        date = sms::ReplyDate{std::chrono::floor<std::chrono::seconds>(now + *dateOffset), now};
      }
      return ListingPage{page, "", date};
    };
  }
};

// No waiting between looks, and pages of three, so that a handful of records is enough to need
// several pages.
ReconcileOptions Quick() {
  ReconcileOptions options;
  options.pause = 0ms;
  options.pageSize = 3;
  return options;
}

class Reconciling : public JournalFolder {
 protected:
  void SetUp() override {
    // Must come first, because it sets the folder that Open uses.
    JournalFolder::SetUp();
    journal_.emplace(Open());
  }

  // Journals a draft, marks it as having had no reply and reads the row back, since the tests need
  // the written time the journal gave it.
  JournalBatch Unknown(BatchDraft draft = Draft()) {
    const auto row = journal_->Begin(draft);
    journal_->MarkUnknown(row, "no reply");
    return *journal_->Find(row);
  }

  // Optional because the journal can be opened only once SetUp has made the folder.
  std::optional<SendJournal> journal_;
};

TEST_F(Reconciling, AJoinedRecordOfTheBatchMakesItAcceptedWithItsId) {
  const JournalBatch batch = Unknown();
  FakeList list;
  // The newest record has the right numbers and another text, so it must be passed over. The last
  // is 11 minutes older than the batch, which lets the list reach back past it.
  list.records = {Record(1003, "other", "09120000001,09350000002", batch.writtenUtc + 2s),
                  Record(1002, "hello", "09120000001,09350000002", batch.writtenUtc + 1s),
                  Record(1001, "older", "0912", batch.writtenUtc - 11min)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Accepted);
  EXPECT_EQ(finding.batchId, 1002);
  const auto row = journal_->Find(batch.row);
  EXPECT_EQ(row->state, BatchState::Accepted);
  EXPECT_EQ(row->batchId, 1002);
  EXPECT_TRUE(row->reconciled);
  EXPECT_EQ(list.senders.front(), "30001");
}

// Seven newer records and the batch make eight, so with three to a page the batch is the second
// record of page three. Its numbers are listed in the other order than they were sent, and it must
// match all the same.
TEST_F(Reconciling, TheBatchIsFoundOnALaterPage) {
  const JournalBatch batch = Unknown();
  FakeList list;
  for (int i = 0; i < 7; ++i) {
    list.records.push_back(Record(2000 - i, "newer " + std::to_string(i), "0912", batch.writtenUtc + 1min));
  }
  list.records.push_back(Record(1500, "hello", "09350000002,09120000001", batch.writtenUtc));
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Accepted);
  EXPECT_EQ(finding.batchId, 1500);
  EXPECT_EQ(list.pagesAsked, 3);
}

TEST_F(Reconciling, OneRecordPerRecipientIsTheBatchToo) {
  // One number stands twice on purpose: the match must count copies, so two records to 0912 and
  // one to 0935 are needed.
  const JournalBatch batch = Unknown(Draft("hello", {"0912", "0935", "0912"}));
  FakeList list;
  list.records = {Record(1013, "hello", "0912", batch.writtenUtc + 1s),
                  Record(1012, "hello", "0935", batch.writtenUtc + 1s),
                  Record(1011, "hello", "0912", batch.writtenUtc + 1s)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Accepted);
  // With one record per recipient there is no single id, and the least of the three becomes the
  // batch's.
  EXPECT_EQ(finding.batchId, 1011);
  // The three records are claimed, not just the one that gave the id. Row 0 is not the batch's
  // row, so the claim counts as another's.
  for (const std::int32_t id : {1011, 1012, 1013}) EXPECT_TRUE(journal_->IsClaimedByOther(id, 0));
}

TEST_F(Reconciling, ARecordAnotherRowClaimedIsNotThisBatch) {
  const JournalBatch first = Unknown();
  const JournalBatch second = Unknown();
  FakeList list;
  list.records = {Record(1001, "hello", "09120000001,09350000002", first.writtenUtc)};
  EXPECT_EQ(Reconcile(*journal_, first.row, list.Listing(), Quick()).state, BatchState::Accepted);
  // The same text to the same numbers sent again: the one record is the first batch's.
  EXPECT_EQ(Reconcile(*journal_, second.row, list.Listing(), Quick()).state, BatchState::NotSent);
}

struct Miss {
  const char* name;
  // Its time is an offset from the moment the batch was written, not a date; the test turns it
  // into one.
  sms::TMessageInfoRec record;
};

void PrintTo(const Miss& row, std::ostream* out) { *out << row.name; }

class NotTheBatch : public Reconciling, public ::testing::WithParamInterface<Miss> {};

TEST_P(NotTheBatch, MissingThreeTimesOverAListThatCoversItMakesItNotSent) {
  const JournalBatch batch = Unknown();
  // A batch this journal accepted is listed at its time too, so the list's own times are known.
  const auto known = journal_->Begin(Draft("known"));
  journal_->MarkAccepted(known, 990);
  FakeList list;
  sms::TMessageInfoRec record = GetParam().record;
  // Turns the offset into a listed time: 1s becomes one second after the batch was written.
  record.ActionDateTime = Listed(batch.writtenUtc + (record.ActionDateTime.time_since_epoch()));
  // Three records fill one page, and the last is 20 minutes older than the batch, so a look need
  // not ask for a second page.
  list.records = {Record(990, "known", "09120000001,09350000002", journal_->Find(known)->writtenUtc), record,
                  Record(900, "old", "0912", batch.writtenUtc - 20min)};
  list.dateOffset = std::nullopt;
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::NotSent);
  EXPECT_EQ(list.pagesAsked, 3);  // three looks of one page each
  const auto row = journal_->Find(batch.row);
  EXPECT_EQ(row->state, BatchState::NotSent);
  EXPECT_EQ(row->checks, 3);
}

// Times in these records are offsets from the batch's time written.
sms::TMessageInfoRec Offset(std::int32_t id, std::string content, std::string receiver,
                            std::chrono::milliseconds after) {
  // The time given here is a placeholder that the next line replaces.
  sms::TMessageInfoRec record = Record(id, std::move(content), std::move(receiver), UtcTime{});
  // Stores the bare offset with no time zone applied, because the test adds it to a real moment
  // and converts the sum.
  record.ActionDateTime = sms::LocalDateTime(after);
  return record;
}

// Each record differs from the batch in one respect. The last has the same text and numbers but is
// 15 minutes too early, so it must be taken for an earlier message.
INSTANTIATE_TEST_SUITE_P(
    Records, NotTheBatch,
    ::testing::Values(Miss{"OtherText", Offset(1001, "hello!", "09120000001,09350000002", 1s)},
                      Miss{"OneRecipientMissing", Offset(1001, "hello", "09120000001", 1s)},
                      Miss{"OneRecipientMore", Offset(1001, "hello", "09120000001,09350000002,0937", 1s)},
                      Miss{"LongBeforeTheBatch", Offset(1001, "hello", "09120000001,09350000002", -15min)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reconciling, AServiceClockFarFromOursNeverMakesABatchNotSent) {
  // A batch the service took is listed at a time the tolerance does not reach.
  const JournalBatch batch = Unknown();
  FakeList ahead;
  // The one matching record lies three hours ahead while the Date header is in step. It may be the
  // batch, so neither accepted nor not sent can be said.
  ahead.records = {Record(1002, "hello", "09120000001,09350000002", UtcNow() + 3h)};
  const Finding aheadFinding = Reconcile(*journal_, batch.row, ahead.Listing(), Quick());
  EXPECT_EQ(aheadFinding.state, BatchState::Unknown);
  EXPECT_NE(aheadFinding.detail.find("disagree"), std::string::npos);

  // Behind: shown by a batch of this journal, listed far from when it was written, against a
  // Date header in step. The list's own times are where the batch is found.
  const auto earlier = journal_->Begin(Draft("earlier"));
  journal_->MarkAccepted(earlier, 1001);
  FakeList behind;
  // The known batch 1001 is also listed three hours back, which shows the shift of the list.
  // Measured by that shift, 1002 falls at the batch's own time and is accepted.
  behind.records = {Record(1002, "hello", "09120000001,09350000002", batch.writtenUtc - 3h),
                    Record(1001, "earlier", "09120000001,09350000002", batch.writtenUtc - 3h)};
  EXPECT_EQ(Reconcile(*journal_, batch.row, behind.Listing(), Quick()).state, BatchState::Accepted);
  EXPECT_EQ(journal_->Find(batch.row)->batchId, 1002);
}

// A service whose clock (or the way it writes times) is off: its listed times lie `listed`
// from the truth as the client reads them, its Date header `date` from this machine's clock.
struct ClockCase {
  const char* name;
  // Negative is behind: at -60 a message taken at 12:00 is listed as 11:00.
  std::chrono::minutes listed;
  std::optional<std::chrono::minutes> date;
  bool knownBatchListed;  // a batch this journal accepted is in the list, at its time
  bool batchListed;       // the service took the batch
  BatchState expected;
  const char* detail = "";  // a part of the finding's detail
};

void PrintTo(const ClockCase& row, std::ostream* out) { *out << row.name; }

class ServiceClocks : public Reconciling, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ServiceClocks, ABatchIsFoundOnTheServicesClockAndMissedOnlyWhereThatClockIsKnown) {
  const ClockCase& clock = GetParam();
  // This batch is in the journal in every case, but helps just where knownBatchListed puts it in
  // the list. Its recipient is different, so it cannot be mistaken for the batch looked for.
  const auto known = journal_->Begin(Draft("earlier", {"09120000003"}));
  journal_->MarkAccepted(known, 1001);
  const JournalBatch batch = Unknown();
  // Moves a true time to where this service lists it; the records below go through it, so the
  // whole list shifts together.
  const auto onServiceClock = [&](UtcTime utc) { return utc + clock.listed; };

  FakeList list;
  if (clock.batchListed) {
    list.records.push_back(Record(1002, "hello", "09120000001,09350000002", onServiceClock(batch.writtenUtc + 1s)));
  }
  if (clock.knownBatchListed) {
    list.records.push_back(
        Record(1001, "earlier", "09120000003", onServiceClock(journal_->Find(known)->writtenUtc + 1s)));
  }
  // Thirty minutes before the batch on the same shifted clock, so the list reaches back past the
  // batch whatever the shift is.
  list.records.push_back(Record(900, "old", "0912", onServiceClock(batch.writtenUtc - 30min)));
  list.dateOffset = clock.date;

  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, clock.expected) << finding.detail;
  EXPECT_EQ(journal_->Find(batch.row)->state, clock.expected);
  EXPECT_NE(finding.detail.find(clock.detail), std::string::npos) << finding.detail;
  if (clock.expected == BatchState::Accepted) {
    EXPECT_EQ(finding.batchId, 1002);
  }
}

constexpr auto kAccepted = BatchState::Accepted;
constexpr auto kNotSent = BatchState::NotSent;
constexpr auto kUnknown = BatchState::Unknown;
// A message taken at 12:00 UTC is listed as 12:00; read as +04:30 that is 07:30 UTC, 270 minutes
// too early.
constexpr std::chrono::minutes kWritesUtc = -270min;  // UTC read as the service's +04:30

// Presence and absence need different proof. A record that fits on the list's own times is
// accepted even where the Date header is 60 minutes off, but a missing one makes the batch not
// sent just where the clock is known. With a header at 0 and a known batch listed at -270 the two
// sources contradict each other, so the missing batch stays unknown. With no header and no known
// batch there is no source at all, and the result is the same unless the batch is found in step.
INSTANTIATE_TEST_SUITE_P(
    Clocks, ServiceClocks,
    ::testing::Values(
        ClockCase{"Behind60ByItsDateHeader_Taken", -60min, -60min, false, true, kAccepted},
        ClockCase{"Behind60ByItsDateHeader_NotTaken", -60min, -60min, false, false, kNotSent},
        ClockCase{"Ahead60ByItsDateHeader_Taken", 60min, 60min, false, true, kAccepted},
        ClockCase{"Ahead60ByItsDateHeader_NotTaken", 60min, 60min, false, false, kNotSent},
        ClockCase{"Behind60ByAKnownBatchWithoutDate_Taken", -60min, std::nullopt, true, true, kAccepted},
        ClockCase{"Behind60ByAKnownBatchWithoutDate_NotTaken", -60min, std::nullopt, true, false, kNotSent},
        ClockCase{"Ahead60ByAKnownBatchAndItsDate_NotTaken", 60min, 60min, true, false, kNotSent},
        ClockCase{"WritesUtcByAKnownBatchWithoutDate_Taken", kWritesUtc, std::nullopt, true, true, kAccepted},
        ClockCase{"WritesUtcByAKnownBatchWithoutDate_NotTaken", kWritesUtc, std::nullopt, true, false, kNotSent},
        // Its Date header is right, and only a record like the batch shows where its times went.
        ClockCase{"WritesUtcWithARightDateHeader_Taken", kWritesUtc, 0min, false, true, kUnknown,
                  "may be this batch"},
        ClockCase{"WritesUtcWithARightDateHeader_NotTaken", kWritesUtc, 0min, false, false, kNotSent},
        ClockCase{"WritesUtcWithARightDateHeaderAndAKnownBatch_Taken", kWritesUtc, 0min, true, true, kAccepted},
        ClockCase{"WritesUtcWithARightDateHeaderAndAKnownBatch_NotTaken", kWritesUtc, 0min, true, false,
                  kUnknown, "not known within 10 min"},
        ClockCase{"NoDateNoKnownBatchInStep_Taken", 0min, std::nullopt, false, true, kAccepted},
        ClockCase{"NoDateNoKnownBatch_NotTaken", 0min, std::nullopt, false, false, kUnknown,
                  "no Date header"},
        ClockCase{"NoDateNoKnownBatchBehind60_NotTaken", -60min, std::nullopt, false, false, kUnknown,
                  "no Date header"},
        ClockCase{"DateHeaderDisagreesWithTheList_Taken", 0min, 60min, true, true, kAccepted},
        ClockCase{"DateHeaderDisagreesWithTheList_NotTaken", 0min, 60min, true, false, kUnknown,
                  "its Date header puts the service's clock 60 min ahead"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reconciling, KnownBatchesListedFarApartLeaveTheClockUnknown) {
  const auto first = journal_->Begin(Draft("first", {"0911"}));
  const auto second = journal_->Begin(Draft("second", {"0912"}));
  journal_->MarkAccepted(first, 1001);
  journal_->MarkAccepted(second, 1002);
  const JournalBatch batch = Unknown();
  FakeList list;
  list.dateOffset = std::nullopt;
  // Both known batches were written moments apart, yet one is listed 30 minutes after the other.
  // One puts the clock 30 minutes ahead and the other in step, and with no Date header nothing
  // decides between them.
  list.records = {Record(1002, "second", "0912", batch.writtenUtc + 30min),
                  Record(1001, "first", "0911", batch.writtenUtc),
                  Record(900, "old", "0912", batch.writtenUtc - 1h)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  EXPECT_NE(finding.detail.find("batch 1001 (journal row"), std::string::npos) << finding.detail;
}

TEST_F(Reconciling, ABatchListedUnderAnIdAnotherAcceptedRowHoldsStaysUnknownSayingWhich) {
  const auto holder = journal_->Begin(Draft("other text", {"0912"}));
  journal_->MarkAccepted(holder, 1011);
  const JournalBatch batch = Unknown(Draft("hello", {"0935", "0936"}));
  // Listed one record per recipient, the least id of which another row already holds as its batch id;
  // that row's claim is on another message, so the records are free but the id is not.
  journal_->Database().Execute("DELETE FROM claimed_messages WHERE message_id = 1011");
  FakeList list;
  list.records = {Record(1012, "hello", "0936", batch.writtenUtc + 1s), Record(1011, "hello", "0935", batch.writtenUtc + 1s)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  const std::string expected = "batch id 1011 was already given to journal row " + std::to_string(holder);
  EXPECT_NE(finding.detail.find(expected), std::string::npos) << finding.detail;
  // The reason is kept in the journal as well, so it can still be read after the finding is gone.
  EXPECT_NE(journal_->Find(batch.row)->detail.find(expected), std::string::npos);
}

// A service started afresh gives ids again: the old row's claim on a record of another text
// does not hide the batch, and the id it holds keeps the batch a maybe, never "not sent".
TEST_F(Reconciling, ARecordClaimedByARowOfAnotherTextIsFoundButItsHeldIdKeepsItUnknown) {
  const auto old = journal_->Begin(Draft("before the restart"));
  journal_->MarkAccepted(old, 1001);
  const auto known = journal_->Begin(Draft("known", {"0911"}));
  journal_->MarkAccepted(known, 1002);
  const JournalBatch batch = Unknown();
  FakeList list;
  // The known batch is listed at its written time and so confirms the clock. Record 1001 matches
  // by text and numbers, although its id belongs to the older row.
  list.records = {Record(1002, "known", "0911", journal_->Find(known)->writtenUtc),
                  Record(1001, "hello", "09120000001,09350000002", batch.writtenUtc + 1s),
                  Record(900, "older", "0912", batch.writtenUtc - 1h)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  EXPECT_NE(finding.detail.find("batch id 1001 was already given to journal row " + std::to_string(old)),
            std::string::npos)
      << finding.detail;
}

TEST_F(Reconciling, RecordsClaimedOneByOneByARowOfAnotherTextKeepItUnknownRatherThanLookingForever) {
  const auto old = Unknown(Draft("before the restart", {"0935", "0936"})).row;
  // Gives the old row batch id 1005 and claims on messages 1005 and 1012. The new batch would need
  // 1011 and 1012, so its least id is free but one of its records is not.
  ASSERT_TRUE(journal_->SettleFound(old, 1005, {1005, 1012}));
  const JournalBatch batch = Unknown(Draft("hello", {"0935", "0936"}));
  FakeList list;
  list.records = {Record(1012, "hello", "0936", batch.writtenUtc + 1s), Record(1011, "hello", "0935", batch.writtenUtc + 1s)};
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  EXPECT_NE(finding.detail.find("journal row " + std::to_string(old) + " already claimed"), std::string::npos)
      << finding.detail;
}

// A sandbox started afresh gives an earlier identical batch's id again: the service said it took
// the batch, and its record looks like the earlier one's, so it is never "not sent".
TEST_F(Reconciling, AnAcceptedAnswerUnderAHeldIdIsNeverMadeNotSentByTheList) {
  const auto earlier = journal_->Begin(Draft());
  journal_->MarkAccepted(earlier, 1001);
  const auto row = journal_->Begin(Draft());
  // The send reported success with id 1001, which the earlier row holds, so the row is left
  // unknown. The rest of the test depends on that state, hence the ASSERT.
  ASSERT_EQ(RecordSendOutcome(*journal_, row, sms::SendResult{0, 1001}), BatchState::Unknown);
  FakeList list;
  // Fits both rows equally, in text, numbers and id, so the list cannot tell which of the two
  // sends it shows.
  list.records = {Record(1001, "hello", "09120000001,09350000002", journal_->Find(row)->writtenUtc + 1s),
                  Record(900, "older", "0912", journal_->Find(row)->writtenUtc - 1h)};
  const Finding finding = Reconcile(*journal_, row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  EXPECT_NE(finding.detail.find("was already given to journal row " + std::to_string(earlier)), std::string::npos)
      << finding.detail;
  EXPECT_EQ(journal_->Find(row)->state, BatchState::Unknown);
}

// No older record is needed when the list simply ends: having nothing further back, it would have
// shown the batch. The Date header, in step by default, supplies the clock.
TEST_F(Reconciling, AnEmptyListCoversEveryBatch) {
  const JournalBatch batch = Unknown();
  FakeList list;
  EXPECT_EQ(Reconcile(*journal_, batch.row, list.Listing(), Quick()).state, BatchState::NotSent);
}

TEST_F(Reconciling, AListThatFailsLeavesItUnknown) {
  const JournalBatch batch = Unknown();
  FakeList list;
  list.fails = true;
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), Quick());
  EXPECT_EQ(finding.state, BatchState::Unknown);
  // The listing's own error text must reach the finding, so the user learns why nothing was
  // settled.
  EXPECT_NE(finding.detail.find("connection refused"), std::string::npos);
  EXPECT_EQ(journal_->Find(batch.row)->state, BatchState::Unknown);
}

TEST_F(Reconciling, AListThatNeverReachesBackPastTheBatchLeavesItUnknown) {
  const JournalBatch batch = Unknown();
  FakeList list;
  // Twelve records, all newer than the batch, against three pages of three: nine are read and none
  // is older than the batch, so its absence proves nothing.
  for (int i = 0; i < 12; ++i) list.records.push_back(Record(3000 - i, "x", "0912", batch.writtenUtc + 1s));
  ReconcileOptions options = Quick();
  options.maxPages = 3;
  EXPECT_EQ(Reconcile(*journal_, batch.row, list.Listing(), options).state, BatchState::Unknown);
  EXPECT_EQ(journal_->Find(batch.row)->state, BatchState::Unknown);
}

TEST_F(Reconciling, AStopRequestDuringThePauseLeavesItUnknown) {
  const JournalBatch batch = Unknown();
  FakeList list;
  ReconcileOptions options = Quick();
  // Long enough that just the stop request can end the wait; a pause that ignored it would hold
  // the test for an hour.
  options.pause = 1h;
  std::stop_source stop;
  std::thread stopper([&] {
    while (list.pagesAsked == 0) std::this_thread::yield();
    stop.request_stop();
  });
  const Finding finding = Reconcile(*journal_, batch.row, list.Listing(), options, stop.get_token());
  stopper.join();
  EXPECT_EQ(finding.state, BatchState::Unknown);
  EXPECT_EQ(journal_->Find(batch.row)->state, BatchState::Unknown);
}

TEST_F(Reconciling, SettlingSkipsOtherServicesOtherAccountsAndBatchesInFlight) {
  // The five rows are begun in the order in which the results are checked below: another service,
  // another account, in flight, died, and unknown.
  BatchDraft elsewhere = Draft("a");
  elsewhere.endpoint = "http://127.0.0.1:2/SendService.svc";
  BatchDraft otherAccount = Draft("b");
  otherAccount.userName = "someone";
  const auto a = journal_->Begin(elsewhere);
  const auto b = journal_->Begin(otherAccount);
  const auto inFlight = journal_->Begin(Draft("c"));
  const auto died = journal_->Begin(Draft("d"));
  const auto unknown = Unknown(Draft("e")).row;

  // A running program (a child that waits) wrote one row; a program that died wrote another.
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t gone = ::fork();
  // Exits at once and is then waited for, so that its id no longer belongs to a process, not even
  // a finished one.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  auto& database = journal_->Database();
  // The rows were begun by this test's own process, so the owners are rewritten in the table to
  // stand for two other programs.
  database.Execute("UPDATE batches SET owner_process = " + std::to_string(running) +
                   " WHERE id = " + std::to_string(inFlight));
  database.Execute("UPDATE batches SET owner_process = " + std::to_string(gone) +
                   " WHERE id = " + std::to_string(died));

  FakeList list;
  // Lists the died row's batch but not "e", so the two rows that are looked up end differently.
  list.records = {Record(1001, "d", "09120000001,09350000002", UtcNow())};
  const auto settled = SettleOpenBatches(*journal_, Draft().endpoint, "demo", list.Listing(), Quick());
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  // The sleeping child is killed before this check, because a failed ASSERT leaves the test at
  // once and would leave the child behind.
  ASSERT_EQ(settled.size(), 5u);
  EXPECT_EQ(settled[0].before.row, a);
  EXPECT_FALSE(settled[0].finding);
  EXPECT_NE(settled[0].skipped.find("another service"), std::string::npos);
  EXPECT_EQ(settled[1].before.row, b);
  EXPECT_NE(settled[1].skipped.find("another account"), std::string::npos);
  EXPECT_EQ(settled[2].before.row, inFlight);
  EXPECT_NE(settled[2].skipped.find("still being sent"), std::string::npos);
  // Skipped means untouched: the row is still being sent, and its owner will record the outcome.
  EXPECT_EQ(journal_->Find(inFlight)->state, BatchState::Sending);
  ASSERT_TRUE(settled[3].finding);
  EXPECT_EQ(settled[3].finding->state, BatchState::Accepted);
  EXPECT_EQ(settled[3].finding->batchId, 1001);
  ASSERT_TRUE(settled[4].finding);
  EXPECT_EQ(settled[4].finding->state, BatchState::NotSent);
  EXPECT_EQ(journal_->Find(unknown)->state, BatchState::NotSent);
}

}  // namespace
