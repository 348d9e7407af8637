// Campaigns stored in the journal and run against a scripted service: every batch sent at
// most once, the place kept on a stopping code, exchange failures retried then given up.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "CampaignLifecycle.h"
#include "CampaignRun.h"
#include "SendingDesk.h"
#include "Sqlite.h"
#include "JournalFolder.h"
#include "JournalSchema.h"

namespace {

using namespace smsdesk::sending;
using namespace std::chrono_literals;

CampaignPlan PlanOf(std::size_t recipients, const std::string& text = "hello") {
  RecipientTable table{{"mobile"}, {}, 0};
  for (std::size_t at = 0; at < recipients; ++at) {
    const std::string digits = std::to_string(at);
    table.rows.push_back({at + 2, {"0912" + std::string(7 - digits.size(), '0') + digits}});
  }
  PlanOptions options;
  options.text = text;
  return MakePlan(table, "l.csv", options);
}

// Answers each call from a script (code or failure), then accepts; keeps what it took.
struct ScriptedService {
  std::mutex mutex;
  std::vector<sms::Outcome<sms::SendResult>> script;
  std::size_t calls = 0;
  std::multiset<std::string> taken;  // recipients of accepted calls
  std::int32_t nextBatchId = 1000;

  CampaignService Service() {
    return {[this](const std::vector<std::string>& to, const std::string&) -> sms::Outcome<sms::SendResult> {
              std::scoped_lock lock(mutex);
              const std::size_t call = calls++;
              sms::Outcome<sms::SendResult> answer = call < script.size()
                                                         ? script[call]
                                                         : sms::Outcome<sms::SendResult>(sms::SendResult{0, 0});
              if (answer && answer.value().code == 0) {
                answer = sms::SendResult{0, nextBatchId++};
                taken.insert(to.begin(), to.end());
              }
              return answer;
            },
            [](const std::string&, std::int32_t, std::int32_t) { return ListingPage{sms::ArrayOfMessageInfoRec{}, ""}; }};
  }
};

sms::Outcome<sms::SendResult> Code(std::int32_t code) { return sms::SendResult{code, -1}; }
sms::Outcome<sms::SendResult> Unreached() { return sms::Failure{sms::FailureKind::Connect, "connection refused", false}; }

class CampaignRun : public JournalFolder {
 protected:
  void SetUp() override {
    JournalFolder::SetUp();
    journal_.emplace(Open());
    store_.emplace(*journal_);
    options_.firstPause = 1ms;
  }

  CampaignRecord Make(std::size_t recipients, const std::string& name = "spring") {
    return store_->Create({name, "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"},
                          PlanOf(recipients));
  }

  std::map<CampaignBatchState, std::size_t> Counts(const CampaignRecord& campaign) {
    std::map<CampaignBatchState, std::size_t> counts;
    for (const CampaignBatch& batch : store_->Batches(campaign.id)) counts[batch.state] += batch.recipients.size();
    return counts;
  }

  CampaignRunResult Run(const CampaignRecord& campaign, std::stop_token stop = {}) {
    return RunCampaign(*store_, *journal_, campaign, service_.Service(), options_, stop);
  }

  std::optional<SendJournal> journal_;
  std::optional<CampaignStore> store_;
  ScriptedService service_;
  CampaignRunOptions options_;
};

TEST_F(CampaignRun, SendsEveryBatchOnceAndARunAfterwardsSendsNothing) {
  const CampaignRecord campaign = Make(250);
  EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Done);
  EXPECT_EQ(service_.calls, 3u);
  EXPECT_EQ(service_.taken.size(), 250u);
  EXPECT_EQ(std::set<std::string>(service_.taken.begin(), service_.taken.end()).size(), 250u);
  EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 250}}));
  const auto batches = store_->Batches(campaign.id);
  EXPECT_EQ(batches[0].batchId, 1000);
  EXPECT_EQ(batches[2].batchId, 1002);

  EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Done);
  EXPECT_EQ(service_.calls, 3u);
}

TEST_F(CampaignRun, ACodeThatWillNotChangeNowStopsWithItsPlaceKeptAndTheNextRunGoesOn) {
  for (const std::int32_t code : {8, 4, 9, 1, 2, 10}) {
    SCOPED_TRACE(code);
    const CampaignRecord campaign = Make(450, "code " + std::to_string(code));
    service_.calls = 0;
    service_.taken.clear();
    service_.script = {Code(0), Code(0), Code(code)};
    const CampaignRunResult stopped = Run(campaign);
    EXPECT_EQ(stopped.end, CampaignRunEnd::StoppedByCode);
    EXPECT_EQ(stopped.code, code);
    EXPECT_EQ(service_.calls, 3u);  // nothing after the code
    EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 200},
                                                                          {CampaignBatchState::Pending, 250}}));
    service_.script.clear();
    service_.calls = 0;
    EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Done);
    EXPECT_EQ(service_.calls, 3u);  // the refused batch and the two after it
    EXPECT_EQ(service_.taken.size(), 450u);
  }
}

TEST_F(CampaignRun, AnotherCodeRefusesThatBatchAndTheRunGoesOn) {
  const CampaignRecord campaign = Make(300);
  service_.script = {Code(0), Code(7)};
  const CampaignRunResult result = Run(campaign);
  EXPECT_EQ(result.end, CampaignRunEnd::Refused);
  EXPECT_EQ(result.code, 7);
  EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 200},
                                                                        {CampaignBatchState::Refused, 100}}));
  EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Refused);  // a refused batch is not sent again
  EXPECT_EQ(service_.calls, 3u);
}

// Each report agrees with what the store holds at that moment, through an acceptance, a
// refusal, an unreached service tried again and a stopping code, and a later run starts
// from what the earlier one settled.
TEST_F(CampaignRun, ProgressAfterEachBatchIsWhatTheStoreHoldsSettled) {
  const CampaignRecord campaign = Make(750);
  std::vector<CampaignProgress> told;
  const auto tell = [&](const CampaignProgress& progress) {
    told.push_back(progress);
    const auto counts = Counts(campaign);
    const auto settled = [&](CampaignBatchState state) { return counts.contains(state) ? counts.at(state) : 0; };
    EXPECT_EQ(progress.recipientsDone, settled(CampaignBatchState::Sent) + settled(CampaignBatchState::Refused));
    EXPECT_EQ(progress.batchesDone, (progress.recipientsDone + 99) / 100);  // the last batch holds 50
    EXPECT_EQ(progress.batches, 8u);
    EXPECT_EQ(progress.recipients, 750u);
  };
  options_.parallel = 2;
  service_.script = {Code(0), Code(7), Unreached(), Code(0), Code(8)};
  RunCampaign(*store_, *journal_, campaign, service_.Service(), options_, {}, tell);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front().batchesDone, 0u);
  const std::size_t settledBefore = told.back().batchesDone;
  EXPECT_GE(settledBefore, 2u);

  told.clear();
  service_.script.clear();
  service_.calls = 0;
  RunCampaign(*store_, *journal_, campaign, service_.Service(), options_, {}, tell);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front().batchesDone, settledBefore);
  EXPECT_EQ(told.back().batchesDone, 8u);
  EXPECT_EQ(told.back().recipientsDone, 750u);
}

TEST_F(CampaignRun, AnUnreachedServiceIsTriedAgainThenTheRunStopsWithNothingInDoubt) {
  const CampaignRecord campaign = Make(200);
  options_.exchangeTries = 3;
  service_.script = {Code(0), Unreached(), Unreached()};
  EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Done);  // two failures, then the third try went
  EXPECT_EQ(service_.calls, 4u);

  const CampaignRecord second = Make(200, "second");
  service_.calls = 0;
  service_.script = {Code(0), Unreached(), Unreached(), Unreached()};
  const CampaignRunResult stopped = Run(second);
  EXPECT_EQ(stopped.end, CampaignRunEnd::StoppedByExchange);
  EXPECT_EQ(stopped.detail, "connection refused");
  EXPECT_EQ(Counts(second), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 100},
                                                                      {CampaignBatchState::Pending, 100}}));
}

TEST_F(CampaignRun, ALostReplyThatTheListCannotSettleLeavesTheBatchUnknownAndNeverSendsItAgain) {
  const CampaignRecord campaign = Make(200);
  options_.reconcile.pause = 0ms;
  service_.script = {sms::Failure{sms::FailureKind::TimedOut, "no reply in 30 s", true}};
  CampaignService service = service_.Service();
  service.listing = [](const std::string&, std::int32_t, std::int32_t) { return ListingPage{std::nullopt, "refused"}; };
  const CampaignRunResult result = RunCampaign(*store_, *journal_, campaign, service, options_);
  EXPECT_EQ(result.end, CampaignRunEnd::Unknown);
  EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 100},
                                                                        {CampaignBatchState::Unknown, 100}}));
  EXPECT_EQ(RunCampaign(*store_, *journal_, campaign, service, options_).end, CampaignRunEnd::Unknown);
  EXPECT_EQ(service_.calls, 2u);
}

// A service that answers every batch with one batch id: only the first is accepted under it;
// the others are maybes that say why, and are never sent again.
TEST_F(CampaignRun, BatchesAnsweredUnderAnIdAlreadyGivenStayUnknownAndAreNotSentAgain) {
  const CampaignRecord campaign = Make(300);
  options_.reconcile.pause = 0ms;
  CampaignService service = service_.Service();
  const auto send = service.send;
  service.send = [&](const std::vector<std::string>& to, const std::string& text) -> sms::Outcome<sms::SendResult> {
    if (const auto answer = send(to, text); !answer) return answer;
    return sms::SendResult{0, 1000};
  };
  EXPECT_EQ(RunCampaign(*store_, *journal_, campaign, service, options_).end, CampaignRunEnd::Unknown);
  EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 100},
                                                                        {CampaignBatchState::Unknown, 200}}));
  for (const JournalBatch& row : journal_->InStates({BatchState::Unknown})) {
    EXPECT_NE(row.detail.find("batch id 1000 was already given to journal row"), std::string::npos) << row.detail;
  }
  EXPECT_EQ(RunCampaign(*store_, *journal_, campaign, service, options_).end, CampaignRunEnd::Unknown);
  EXPECT_EQ(service_.calls, 3u);
}

TEST_F(CampaignRun, ManyCallsAtOnceStillSendEachBatchOnce) {
  const CampaignRecord campaign = Make(2000);
  options_.parallel = 4;
  EXPECT_EQ(Run(campaign).end, CampaignRunEnd::Done);
  EXPECT_EQ(service_.calls, 20u);
  EXPECT_EQ(std::set<std::string>(service_.taken.begin(), service_.taken.end()).size(), 2000u);
  EXPECT_EQ(service_.taken.size(), 2000u);
}

// The first batch's reply is lost, and the look at the service's list is held until every
// other batch has gone: a run that kept its lock across that look would never get there.
TEST_F(CampaignRun, OtherCallsGoOnWhileALostReplyIsLookedUpSlowly) {
  const CampaignRecord campaign = Make(800);
  options_.parallel = 4;
  options_.reconcile.pause = 0ms;
  options_.reconcile.tries = 1;
  service_.script = {sms::Failure{sms::FailureKind::TimedOut, "no reply in 30 s", true}};
  CampaignService service = service_.Service();
  bool othersWentMeanwhile = false;
  service.listing = [&](const std::string&, std::int32_t, std::int32_t) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < giveUp) {
      {
        std::scoped_lock lock(service_.mutex);
        if (service_.calls >= 8) {
          othersWentMeanwhile = true;
          break;
        }
      }
      std::this_thread::sleep_for(1ms);
    }
    return ListingPage{std::nullopt, "the list is slow today"};
  };
  EXPECT_EQ(RunCampaign(*store_, *journal_, campaign, service, options_).end, CampaignRunEnd::Unknown);
  EXPECT_TRUE(othersWentMeanwhile) << "no other batch went while the list was asked";
  EXPECT_EQ(service_.calls, 8u);
  EXPECT_EQ(service_.taken.size(), 700u);
  EXPECT_EQ(std::set<std::string>(service_.taken.begin(), service_.taken.end()).size(), 700u);
}

// A campaign whose fields cannot be written is not kept without them: it is not there at all.
TEST_F(CampaignRun, ACampaignIsMadeWithItsFieldsOrNotAtAll) {
  journal_->Database().Execute(
      "CREATE TRIGGER no_fields BEFORE INSERT ON campaign_recipients BEGIN SELECT RAISE(ABORT, 'full'); END");
  const CampaignFields fields{{"mobile", "name"}, {{"09120000000", {"09120000000", "Ali"}}}};
  SendingDesk desk(*journal_);
  const NewCampaign spring{"spring", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"};
  EXPECT_THROW(desk.CreateCampaign(spring, PlanOf(1), fields), JournalError);
  EXPECT_FALSE(store_->Find("spring").has_value());
  EXPECT_TRUE(store_->All().empty());

  journal_->Database().Execute("DROP TRIGGER no_fields");
  const CampaignRecord made = desk.CreateCampaign(spring, PlanOf(1), fields);
  EXPECT_EQ(CampaignFieldsOf(*journal_, made.id).cellsByNumber, fields.cellsByNumber);
}

TEST_F(CampaignRun, AStopRequestEndsTheRunAfterTheCallInFlight) {
  const CampaignRecord campaign = Make(500);
  std::stop_source stop;
  CampaignService service = service_.Service();
  const auto send = service.send;
  service.send = [&](const std::vector<std::string>& to, const std::string& text) {
    stop.request_stop();  // as Ctrl+C during the first call
    return send(to, text);
  };
  EXPECT_EQ(RunCampaign(*store_, *journal_, campaign, service, options_, stop.get_token()).end,
            CampaignRunEnd::Interrupted);
  EXPECT_EQ(Counts(campaign), (std::map<CampaignBatchState, std::size_t>{{CampaignBatchState::Sent, 100},
                                                                        {CampaignBatchState::Pending, 400}}));
}

TEST_F(CampaignRun, ABatchLinkedMeanwhileByAnotherProgramIsNotBegunAgain) {
  const CampaignRecord campaign = Make(100);
  CampaignBatch batch = store_->Batches(campaign.id).at(0);
  const BatchDraft draft{campaign.endpoint, campaign.userName, campaign.sender, batch.recipients, batch.text, false};
  ASSERT_TRUE(store_->BeginBatch(campaign.id, batch, draft).has_value());
  const auto before = journal_->Newest(10).size();
  EXPECT_FALSE(store_->BeginBatch(campaign.id, batch, draft).has_value());  // still thinks it unlinked
  EXPECT_EQ(journal_->Newest(10).size(), before);  // and wrote no row
}

TEST_F(CampaignRun, NamesAreOneCampaignEachAndOptOutsAreKeptPerAccount) {
  Make(10);
  EXPECT_THROW(Make(10), CampaignError);
  const OptOutAccount demo{"http://127.0.0.1/x", "demo"};
  const OptOutAccount other{"http://127.0.0.1/x", "other"};
  const OptOutAccount elsewhere{"http://10.0.0.1/x", "demo"};
  store_->AddOptOuts(demo, {"09121234567", "09351234567", "09121234567"});
  store_->RemoveOptOuts(demo, {"09351234567", "09990000000"});
  store_->AddOptOuts(other, {"09350000000"});
  EXPECT_EQ(store_->OptOuts(demo), std::vector<std::string>{"09121234567"});
  EXPECT_EQ(store_->OptOuts(other), std::vector<std::string>{"09350000000"});
  EXPECT_EQ(store_->OptOuts(elsewhere), std::vector<std::string>{});
  store_.reset();
  journal_.reset();
  journal_.emplace(Open());
  EXPECT_EQ(CampaignStore(*journal_).OptOuts(demo), std::vector<std::string>{"09121234567"});
  EXPECT_EQ(CampaignStore(*journal_).All().at(0).name, "spring");
}

// A file from before the lists were kept per account keeps its numbers for every account;
// taking one off for an account takes it off the shared list.
TEST_F(CampaignRun, OptOutsStoredBeforeAccountsApplyToEveryAccount) {
  store_.reset();
  journal_.reset();
  const std::filesystem::path file = folder_ / kJournalFileName;
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  {
    SqliteDatabase database(file, true);
    for (const SchemaStep& step : SchemaSteps()) {
      if (step.version > 5) break;
      database.Execute(step.sql);
    }
    database.Execute("INSERT INTO opt_outs VALUES ('09121234567', '2026-01-01T00:00:00.000Z'),"
                     " ('09127654321', '2026-01-01T00:00:00.000Z'); PRAGMA user_version = 5");
  }
  journal_.emplace(Open());
  CampaignStore store(*journal_);
  const OptOutAccount demo{"http://127.0.0.1/x", "demo"};
  const OptOutAccount other{"http://10.0.0.1/x", "other"};
  store.AddOptOuts(demo, {"09350000000"});
  EXPECT_EQ(store.OptOuts(demo), (std::vector<std::string>{"09121234567", "09127654321", "09350000000"}));
  EXPECT_EQ(store.OptOuts(other), (std::vector<std::string>{"09121234567", "09127654321"}));
  store.RemoveOptOuts(other, {"09121234567"});
  EXPECT_EQ(store.OptOuts(demo), (std::vector<std::string>{"09127654321", "09350000000"}));
}

}  // namespace

// What the window's timer and run-due look for: a schedule whose time has come, inside its
// window; moving it to a later time makes it wait again, keeping its window, and a campaign
// made to go at once gets a schedule when it is moved. Cancelled or finished: nothing due.
TEST_F(CampaignRun, ADueCampaignIsOneWhoseMovedTimeHasComeAndThatIsNeitherCancelledNorFinished) {
  const UtcTime now = ParseScheduleTime("2027-01-05T09:00Z", "UTC");
  CampaignSchedule schedule;
  schedule.timeZone = "Asia/Tehran";
  schedule.at = now - 1min;
  schedule.window = ParseSendWindow("08:00-22:00");
  const CampaignRecord scheduled =
      store_->Create({"later", "http://127.0.0.1:1/SendService.svc", "demo", "30001", false, "l.csv"}, PlanOf(3),
                     {}, schedule);
  EXPECT_TRUE(HasDueWork(*store_, scheduled, now));

  ASSERT_TRUE(store_->MoveTo(scheduled.id, now + 1h, "UTC"));
  EXPECT_FALSE(HasDueWork(*store_, scheduled, now));
  EXPECT_TRUE(HasDueWork(*store_, scheduled, now + 1h));
  const CampaignSchedule moved = *store_->Schedule(scheduled.id);
  EXPECT_EQ(moved.at, now + 1h);
  EXPECT_EQ(moved.window, schedule.window);
  EXPECT_EQ(moved.timeZone, "Asia/Tehran");  // the zone it was meant in stays

  const CampaignRecord atOnce = Make(3, "at once");
  EXPECT_FALSE(HasDueWork(*store_, atOnce, now));  // not scheduled: run by a person, not a timer
  ASSERT_TRUE(store_->MoveTo(atOnce.id, now + 2h, "Europe/Berlin"));
  EXPECT_EQ(store_->Schedule(atOnce.id)->timeZone, "Europe/Berlin");
  EXPECT_TRUE(HasDueWork(*store_, atOnce, now + 2h));
  EXPECT_FALSE(store_->MoveTo(9999, now, "UTC"));

  ASSERT_EQ(CancelCampaign(*journal_, scheduled.id), CampaignChange::Done);
  EXPECT_FALSE(HasDueWork(*store_, *store_->Find("later"), now + 1h));
  EXPECT_EQ(Run(atOnce).end, CampaignRunEnd::Done);
  EXPECT_FALSE(HasDueWork(*store_, atOnce, now + 2h));
}
