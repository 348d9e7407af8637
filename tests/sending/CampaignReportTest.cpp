// A campaign's delivery report kept in the journal: states stored as read, a final batch
// never asked again, send states left as they were, and a new campaign of the failed.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CampaignFields.h"
#include "CampaignReport.h"
#include "DeliveryRecords.h"
#include "JournalFolder.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;

// The report the service gives of each batch id, and how often each was asked.
struct ScriptedReports {
  std::map<std::int32_t, sms::DeliveryPage> pages;
  std::map<std::int32_t, int> asked;
  bool fail = false;

  DeliveryPageFetch Fetch() {
    return [this](std::int32_t batchId, std::int32_t index, std::int32_t) -> sms::Outcome<sms::DeliveryPage> {
      if (fail) return sms::Failure{sms::FailureKind::Connect, "connection refused", false};
      if (index == 1) ++asked[batchId];
      const sms::DeliveryPage& page = pages.at(batchId);
      if (index > 1 && page.code == 0) return sms::DeliveryPage{0, {}, {}};
      return page;
    };
  }
};

class CampaignReportTest : public JournalFolder {
 protected:
  void SetUp() override {
    JournalFolder::SetUp();
    journal_.emplace(Open());
    store_.emplace(*journal_);
  }

  // Two texts, so two batches: "Ali" and "Sara" get one, "Reza" the other.
  CampaignRecord Make() {
    RecipientTable table{{"mobile", "name", "city"}, {}, 0};
    table.rows = {{2, {"09120000001", "Ali", "Tehran"}},
                  {3, {"09120000002", "Sara", "Tehran"}},
                  {4, {"09120000003", "Reza", "Shiraz"}}};
    PlanOptions options;
    options.text = "Hello from {city}";
    const CampaignPlan plan = MakePlan(table, "l.csv", options);
    return store_->Create({"spring", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"}, plan,
                          FieldsOfPlan(table, std::nullopt, "l.csv", plan));
  }

  // Sends the campaign's batch as the run would, accepted with this id; gives its journal row.
  std::int64_t Accept(const CampaignRecord& campaign, std::size_t index, std::int32_t batchId) {
    const CampaignBatch batch = store_->Batches(campaign.id).at(index);
    const auto row = store_->BeginBatch(campaign.id, batch, Draft(batch.text, batch.recipients));
    EXPECT_TRUE(row.has_value());
    EXPECT_TRUE(journal_->MarkAccepted(*row, batchId));
    return *row;
  }

  std::optional<SendJournal> journal_;
  std::optional<CampaignStore> store_;
};

TEST_F(CampaignReportTest, KeepsEachStateAsReadAndNeverAsksAFinalBatchAgain) {
  const CampaignRecord campaign = Make();
  const std::int64_t tehran = Accept(campaign, 0, 500);
  const std::int64_t shiraz = Accept(campaign, 1, 501);
  const JournalBatch before = *journal_->Find(tehran);

  ScriptedReports service;
  service.pages[500] = {0, {"09120000001", "09120000002"}, {1, 0}};
  service.pages[501] = {0, {"09120000003"}, {2}};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  CampaignReport report = ReadCampaignReport(*journal_, campaign);
  EXPECT_EQ(report.totals.delivered, 1u);
  EXPECT_EQ(report.totals.notDelivered, 1u);
  EXPECT_EQ(report.totals.pending, 1u);
  EXPECT_FALSE(report.totals.AllFinal());
  ASSERT_EQ(report.recipients.size(), 3u);
  EXPECT_EQ(report.columns, (std::vector<std::string>{"mobile", "name", "city"}));
  EXPECT_EQ(report.recipients[1].number, "09120000002");
  EXPECT_EQ(report.recipients[1].fields, (std::vector<std::string>{"09120000002", "Sara", "Tehran"}));
  EXPECT_EQ(report.recipients[1].batchId, 500);
  EXPECT_EQ(report.recipients[1].state, 0);
  EXPECT_TRUE(report.recipients[1].seenUtc.has_value());
  EXPECT_EQ(report.recipients[1].text, "Hello from Tehran");

  service.pages[500].states = {1, 1};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  EXPECT_EQ(service.asked[500], 2);
  EXPECT_EQ(service.asked[501], 1);  // final after the first report
  report = ReadCampaignReport(*journal_, campaign);
  EXPECT_EQ(report.totals.delivered, 2u);
  EXPECT_TRUE(report.totals.AllFinal());
  EXPECT_EQ(report.totals.perState, (std::map<DeliveryState, std::size_t>{{1, 2}, {2, 1}}));

  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  EXPECT_EQ(service.asked[500], 2);

  const JournalBatch after = *journal_->Find(tehran);
  EXPECT_EQ(after.state, BatchState::Accepted);
  EXPECT_EQ(after.updatedUtc, before.updatedUtc);
  EXPECT_EQ(journal_->Find(shiraz)->state, BatchState::Accepted);
}

TEST_F(CampaignReportTest, BatchesWithoutAReportAreCountedApart) {
  const CampaignRecord campaign = Make();
  Accept(campaign, 0, 500);
  // The second batch went out and no reply came.
  const CampaignBatch second = store_->Batches(campaign.id).at(1);
  const auto row = store_->BeginBatch(campaign.id, second, Draft(second.text, second.recipients));
  ASSERT_TRUE(journal_->MarkUnknown(*row, "no reply"));

  ScriptedReports service;
  service.pages[500] = {-2, {}, {}};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  const CampaignReport report = ReadCampaignReport(*journal_, campaign);
  EXPECT_EQ(report.totals.closedBatches, 1u);
  EXPECT_EQ(report.totals.unknownBatches, 1u);
  EXPECT_EQ(report.totals.withoutReport, 3u);
  EXPECT_TRUE(report.totals.AllFinal());
  EXPECT_EQ(report.recipients[0].meaning, "پيام با اين کد وجود ندارد (SmsId نامعتبر است)");
  EXPECT_EQ(service.asked.size(), 1u);
}

TEST_F(CampaignReportTest, TooEarlyKeepsTheBatchPendingAndUnsentBatchesAreNotSent) {
  const CampaignRecord campaign = Make();
  Accept(campaign, 0, 500);
  ScriptedReports service;
  service.pages[500] = {-5, {}, {}};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  const CampaignReport report = ReadCampaignReport(*journal_, campaign);
  EXPECT_EQ(report.totals.pending, 2u);
  EXPECT_EQ(report.totals.pendingBatches, 1u);
  EXPECT_EQ(report.totals.notSent, 1u);
  EXPECT_FALSE(report.totals.AllFinal());
  EXPECT_EQ(report.batches.at(0).totals.pending, 2u);
}

TEST_F(CampaignReportTest, AFailedExchangeKeepsNothingOfThatRound) {
  const CampaignRecord campaign = Make();
  const std::int64_t row = Accept(campaign, 0, 500);
  ScriptedReports service;
  service.fail = true;
  const auto failure = RefreshCampaignReport(*journal_, campaign, service.Fetch());
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, sms::FailureKind::Connect);
  EXPECT_FALSE(RecordedDeliveryOf(*journal_, row).code.has_value());
}

// Many batches asked at once: each once, in one page, every state kept; a failure stops
// further batches being asked and keeps what was read.
TEST_F(CampaignReportTest, BatchesAskedAtOnceAreEachAskedOnceAndKept) {
  RecipientTable table{{"mobile"}, {}, 0};
  for (int i = 0; i < 1000; ++i) table.rows.push_back({static_cast<std::size_t>(i + 2), {"0912" + std::to_string(1000000 + i)}});
  PlanOptions options;
  options.text = "hello";
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  const CampaignRecord campaign =
      store_->Create({"big", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"}, plan);
  ScriptedReports service;
  for (std::size_t b = 0; b < plan.batches.size(); ++b) {
    const auto id = static_cast<std::int32_t>(700 + b);
    Accept(campaign, b, id);
    service.pages[id] = {0, plan.batches[b].recipients, std::vector<sms::DeliveryState>(100, 1)};
  }
  std::mutex mutex;
  std::map<std::int32_t, int> requests;
  const DeliveryPageFetch inner = service.Fetch();
  const DeliveryPageFetch counted = [&](std::int32_t id, std::int32_t index, std::int32_t count) {
    std::scoped_lock lock(mutex);
    ++requests[id];
    return inner(id, index, count);
  };
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, counted, 4));
  EXPECT_EQ(requests.size(), 10u);
  for (const auto& [id, asked] : requests) EXPECT_EQ(asked, 1) << id;
  const CampaignReport report = ReadCampaignReport(*journal_, campaign);
  EXPECT_EQ(report.totals.delivered, 1000u);
  EXPECT_TRUE(report.totals.AllFinal());

  const CampaignRecord again =
      store_->Create({"again", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"}, plan);
  // Its own batch ids: the journal holds one id to one accepted batch of an account.
  for (std::size_t b = 0; b < plan.batches.size(); ++b) {
    const auto id = static_cast<std::int32_t>(800 + b);
    Accept(again, b, id);
    service.pages[id] = service.pages.at(static_cast<std::int32_t>(700 + b));
  }
  requests.clear();
  std::size_t calls = 0;
  const DeliveryPageFetch failingThird = [&](std::int32_t id, std::int32_t index, std::int32_t count) {
    std::scoped_lock lock(mutex);
    if (++calls == 3) return sms::Outcome<sms::DeliveryPage>(sms::Failure{sms::FailureKind::Connect, "refused", false});
    return inner(id, index, count);
  };
  const auto failure = RefreshCampaignReport(*journal_, again, failingThird, 2);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, sms::FailureKind::Connect);
  EXPECT_LE(calls, 4u);  // the other worker's call in flight may end; no batch is begun after
  EXPECT_EQ(ReadCampaignReport(*journal_, again).totals.delivered, (calls - 1) * 100);
}

// The export read straight from the journal holds what the report read whole does, and the
// report read without its recipients the same totals and batches.
TEST_F(CampaignReportTest, AStreamedExportIsTheWholeReportsSheet) {
  const CampaignRecord campaign = Make();
  Accept(campaign, 0, 500);
  ScriptedReports service;
  service.pages[500] = {0, {"09120000002", "09120000001"}, {2, 1}};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  const CampaignReport whole = ReadCampaignReport(*journal_, campaign);

  std::ostringstream streamed;
  ExportCampaignReport(*journal_, campaign, [&](const auto& header) { return CsvStreamWriter(streamed, header); });
  std::ostringstream expected;
  WriteCsv(expected, ReportSheetOf(whole));
  EXPECT_EQ(streamed.str(), expected.str());
  EXPECT_NE(streamed.str().find("09120000003,Reza,Shiraz,,,not sent,"), std::string::npos);

  const CampaignReport summary = ReadCampaignReport(*journal_, campaign, false);
  EXPECT_TRUE(summary.recipients.empty());
  EXPECT_EQ(summary.batches.size(), whole.batches.size());
  EXPECT_EQ(summary.totals.perState, whole.totals.perState);
  EXPECT_EQ(summary.totals.notSent, 1u);
  EXPECT_EQ(summary.columns, whole.columns);
}

TEST_F(CampaignReportTest, APlanFromTheReportTakesExactlyTheFinalStatesAsked) {
  const CampaignRecord campaign = Make();
  Accept(campaign, 0, 500);
  Accept(campaign, 1, 501);
  ScriptedReports service;
  service.pages[500] = {0, {"09120000001", "09120000002"}, {2, 5}};
  service.pages[501] = {0, {"09120000003"}, {4}};
  ASSERT_FALSE(RefreshCampaignReport(*journal_, campaign, service.Fetch()));
  const CampaignReport report = ReadCampaignReport(*journal_, campaign);

  const CampaignPlan failed = PlanFromReport(report, {2, 4, 5});  // 5 is not final: never picked
  ASSERT_EQ(failed.batches.size(), 2u);
  EXPECT_EQ(failed.batches[0].text, "Hello from Tehran");
  EXPECT_EQ(failed.batches[0].recipients, (std::vector<std::string>{"09120000001"}));
  EXPECT_EQ(failed.batches[1].recipients, (std::vector<std::string>{"09120000003"}));
  EXPECT_EQ(failed.batches[1].parts, 1u);
  EXPECT_EQ(PlanFromReport(report, {7}).batches.size(), 0u);
}

// A recipient's fields are the cells of the first row its number came from, read from the
// list whether they are gathered first or written as they are found; the numbers come in
// any order, written in other forms, and rows left out keep nothing.
TEST_F(CampaignReportTest, EachRecipientKeepsItsFirstRowsCellsHoweverTheFieldsAreWritten) {
  RecipientTable table{{"mobile", "name"}, {}, 0};
  table.rows = {{2, {"09359999999", "Zed"}},
                {3, {" 0912 123 4567", "Ali"}},
                {4, {"+989121234567", "Again"}},  // the same number: its first row's cells stay
                {5, {"09351234567", "Opted"}},
                {6, {"bad", "Bad"}},
                {7, {"09120000005", "Sara"}}};
  PlanOptions options;
  options.text = "Hi {name}";
  options.optOut = {"09351234567"};
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  const std::map<std::string, std::vector<std::string>> expected{{"09121234567", {" 0912 123 4567", "Ali"}},
                                                                 {"09120000005", {"09120000005", "Sara"}},
                                                                 {"09359999999", {"09359999999", "Zed"}}};
  const NewCampaign spring{"gathered", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"};
  NewCampaign streamed = spring;
  streamed.name = "streamed";
  for (const CampaignRecord& made :
       {store_->Create(spring, plan, FieldsOfPlan(table, std::nullopt, "l.csv", plan)),
        store_->Create(streamed, plan, PlanFields(table, std::nullopt, "l.csv", plan))}) {
    SCOPED_TRACE(made.name);
    const CampaignFields kept = CampaignFieldsOf(*journal_, made.id);
    EXPECT_EQ(kept.columns, table.header);
    EXPECT_EQ(kept.cellsByNumber, expected);
  }
}

// A row left out for a missing value is not the one its number was sent from: the later row
// that was planned gives the fields, so a report shows what the text was made of.
TEST_F(CampaignReportTest, ARecipientsFieldsComeFromTheRowPlannedNotOneLeftOutBeforeIt) {
  RecipientTable table{{"mobile", "name"}, {}, 0};
  table.rows = {{2, {"09121234567", ""}}, {3, {"09121234567", "Ali"}}, {4, {"09120000005", ""}}};
  PlanOptions options;
  options.text = "Hi {name}";
  options.skipIncomplete = true;
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  ASSERT_EQ(plan.batches.size(), 1u);
  ASSERT_EQ(plan.batches[0].text, "Hi Ali");
  const CampaignRecord made = store_->Create({"spring", "http://127.0.0.1:1/SendService.svc", "demo", "30001",
                                              false, "l.csv"},
                                             plan, PlanFields(table, std::nullopt, "l.csv", plan));
  const std::map<std::string, std::vector<std::string>> expected{{"09121234567", {"09121234567", "Ali"}}};
  EXPECT_EQ(CampaignFieldsOf(*journal_, made.id).cellsByNumber, expected);
  EXPECT_EQ(FieldsOfPlan(table, std::nullopt, "l.csv", plan).cellsByNumber, expected);
}

// Fields that cannot be written as they are read from the list leave no campaign behind.
TEST_F(CampaignReportTest, ACampaignIsNotKeptWhenItsListsFieldsCannotBeWritten) {
  journal_->Database().Execute(
      "CREATE TRIGGER no_fields BEFORE INSERT ON campaign_recipients BEGIN SELECT RAISE(ABORT, 'full'); END");
  RecipientTable table{{"mobile"}, {{2, {"09120000001"}}}, 0};
  PlanOptions options;
  options.text = "hi";
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  EXPECT_THROW(store_->Create({"spring", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"}, plan,
                              PlanFields(table, std::nullopt, "l.csv", plan)),
               JournalError);
  EXPECT_TRUE(store_->All().empty());
}

}  // namespace
