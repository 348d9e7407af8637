/*
 * Ties one account to an optional send journal and an optional service client, and runs single
 * sends, campaigns, reports and opt-outs over them. A journalled send writes its row first, then
 * calls the service, then records the answer, so a send cut short leaves an open row behind.
 * SettleLost or SettleOpenBatches can later settle such rows from the service's list. Journal()
 * and Service() guard the two pointers and throw std::logic_error when the one asked for is
 * absent; Send tests the journal pointer itself, because it can work without one.
 */
#include "SendingDesk.h"

#include <utility>

#include "BatchDelivery.h"
#include "JournalTime.h"
#include "JournalledSend.h"
#include "RepeatedBatch.h"

namespace smsdesk::sending {

namespace {

// A row still at Sending has no recorded answer, so it counts as MaybeSent just as Unknown does.
// The return after the switch gives the same cautious verdict for a value outside the enumerators.
Verdict VerdictOf(BatchState state) {
  switch (state) {
    case BatchState::Accepted: return Verdict::Accepted;
    case BatchState::Refused: return Verdict::Refused;
    case BatchState::NotSent: return Verdict::NotSent;
    case BatchState::Sending:
    case BatchState::Unknown: return Verdict::MaybeSent;
  }
  return Verdict::MaybeSent;
}

// Without a journal there is no row to settle: the failure alone says what may have happened.
SendOutcome UnjournalledOutcome(const sms::Outcome<sms::SendResult>& sent) {
  SendOutcome outcome;
  if (sent) {
    outcome.code = sent.value().code;
    // Code 0 is acceptance and any other code a refusal; the batch id is taken over for code 0
    // alone.
    outcome.verdict = sent.value().code == 0 ? Verdict::Accepted : Verdict::Refused;
    if (sent.value().code == 0) outcome.batchId = sent.value().batchId;
    return outcome;
  }
  outcome.failure = sent.failure();
  // Once the whole request has gone out, the service may have acted on it even though no answer
  // came back. A request cut short counts as not sent.
  outcome.verdict = sent.failure().requestSentInFull ? Verdict::MaybeSent : Verdict::NotSent;
  return outcome;
}

// The endpoint is compared first, so the same user name at another endpoint is refused too, with a
// message that names both endpoints.
void RefuseOtherAccount(const CampaignRecord& campaign, const Account& account) {
  if (campaign.endpoint != account.endpoint) {
    throw CampaignError("campaign \"" + campaign.name + "\" was made for " + campaign.endpoint + ", not " +
                        account.endpoint);
  }
  if (campaign.userName != account.userName) {
    throw CampaignError("campaign \"" + campaign.name + "\" belongs to the account " + campaign.userName);
  }
}

}  // namespace

// The desk keeps the client's address, not a copy, so the client must outlive it. The journal may
// be null here.
SendingDesk::SendingDesk(SendJournal* journal, const sms::Client& client, Account account, ReconcileOptions reconcile)
    : journal_(journal), client_(&client), account_(std::move(account)), reconcile_(reconcile) {}

// Without a client, whatever reads or settles from the journal alone works, and calls that reach
// Service() throw.
SendingDesk::SendingDesk(SendJournal& journal, Account account)
    : journal_(&journal), client_(nullptr), account_(std::move(account)) {}

SendJournal& SendingDesk::Journal() {
  if (journal_ == nullptr) throw std::logic_error("this sending needs the send journal");
  return *journal_;
}

const sms::Client& SendingDesk::Service() const {
  if (client_ == nullptr) throw std::logic_error("this needs the service");
  return *client_;
}

// The repeat searches and the new journal row are both built from this draft, so what is looked
// for and what is written come from the same fields.
BatchDraft SendingDesk::DraftOf(const OneBatch& batch) const {
  return {account_.endpoint, account_.userName, batch.sender, batch.recipients, batch.text, batch.flash};
}

SendOutcome SendingDesk::Send(const OneBatch& batch, SendChoices choices) {
  // Row 0 means that no journal row exists; SettleLost relies on this.
  std::int64_t row = 0;
  if (journal_ != nullptr) {
    if (!choices.evenIfOpen) {
      if (std::optional<JournalBatch> open = OpenRepeatOf(batch)) {
        // A held send stops before a row is written or the service is called, and hands back the
        // open batch that holds it.
        SendOutcome held;
        held.verdict = Verdict::Held;
        held.heldBy = std::move(open);
        return held;
      }
    }
    // The row must exist before the request leaves: if the program died during the call, nothing
    // else would show that the batch may have been sent.
    row = journal_->Begin(DraftOf(batch));
  }
  const sms::Outcome<sms::SendResult> sent = Service().SendBatchSms(
      account_.userName, account_.password.Text(), batch.recipients, batch.sender, batch.text, batch.flash);
  if (journal_ == nullptr) return UnjournalledOutcome(sent);
  try {
    return RecordOutcome(row, sent);
  } catch (JournalError& error) {
    // The service has already been called, so a journal failure must not hide its answer. The
    // outcome is rebuilt from the answer alone and carries the failure beside it.
    SendOutcome told = UnjournalledOutcome(sent);
    told.row = row;
    told.journalFailure = std::move(error.WithSentBefore({1, 0}));
    return told;
  }
}

SendOutcome SendingDesk::RecordOutcome(std::int64_t row, const sms::Outcome<sms::SendResult>& sent) {
  SendOutcome outcome = UnjournalledOutcome(sent);
  outcome.row = row;
  // The state the journal settled on replaces the verdict read from the answer.
  const BatchState state = RecordSendOutcome(*journal_, row, sent);
  outcome.verdict = VerdictOf(state);
  if (state == BatchState::Unknown && sent) {
    // The service answered, but with nothing it could mean: the journal says why.
    outcome.code.reset();
    outcome.batchId.reset();
    if (const std::optional<JournalBatch> written = journal_->Find(row)) outcome.detail = written->detail;
  }
  return outcome;
}

SendOutcome SendingDesk::SettleLost(SendOutcome outcome, std::stop_token stop) {
  // An outcome of an unjournalled send has row 0 and comes back unchanged here, before Journal()
  // could throw.
  if (outcome.verdict != Verdict::MaybeSent || outcome.row == 0) return outcome;
  const Finding finding = Reconcile(Journal(), outcome.row,
                                    ClientListing(Service(), account_.userName, account_.password.Text()), reconcile_,
                                    std::move(stop));
  outcome.verdict = VerdictOf(finding.state);
  // If the list leaves the batch Unknown, the verdict stays MaybeSent and this is false.
  outcome.settledFromList = finding.state == BatchState::Accepted || finding.state == BatchState::NotSent;
  outcome.detail = finding.detail;
  if (finding.state == BatchState::Accepted) {
    // The list settled it, not a reply, so the code is set to 0 to match an acceptance the service
    // answered directly.
    outcome.code = 0;
    outcome.batchId = finding.batchId;
  }
  return outcome;
}

std::optional<JournalBatch> SendingDesk::AcceptedRepeatOf(const OneBatch& batch) {
  // The namespace must be spelled out: inside the class, the bare name finds this method and not
  // the free function.
  return sending::AcceptedRepeatOf(Journal(), DraftOf(batch), UtcNow());
}

std::optional<JournalBatch> SendingDesk::OpenRepeatOf(const OneBatch& batch) {
  return sending::OpenRepeatOf(Journal(), DraftOf(batch));
}

std::vector<SettledRow> SendingDesk::SettleOpenBatches(std::stop_token stop) {
  SendJournal& journal = Journal();
  // With no open row this returns before Service() is asked for, so a desk without a client gets
  // an empty result instead of an exception.
  if (journal.InStates({BatchState::Sending, BatchState::Unknown}).empty()) return {};
  return sending::SettleOpenBatches(journal, account_.endpoint, account_.userName,
                                    ClientListing(Service(), account_.userName, account_.password.Text()), reconcile_,
                                    std::move(stop));
}

CampaignRecord SendingDesk::CreateCampaign(const NewCampaign& campaign, const CampaignPlan& plan,
                                           const CampaignFields& fields, const CampaignSchedule& schedule) {
  return CampaignStore(Journal()).Create(campaign, plan, fields, schedule);
}

CampaignRecord SendingDesk::CreateCampaign(const NewCampaign& campaign, const CampaignPlan& plan,
                                           const PlanFields& fields, const CampaignSchedule& schedule) {
  return CampaignStore(Journal()).Create(campaign, plan, fields, schedule);
}

CampaignRecord SendingDesk::CreateCampaignFromReport(const std::string& name, const CampaignReport& report,
                                                     const std::set<std::int32_t>& states, const CampaignPlan& plan) {
  return sending::CreateCampaignFromReport(Journal(), name, report, states, plan);
}

CampaignRunResult SendingDesk::RunCampaign(const CampaignRecord& campaign, const CampaignRunChoices& choices) {
  // Checked before the store is touched, so a campaign of another account is neither marked
  // expired nor run.
  RefuseOtherAccount(campaign, account_);
  CampaignStore store(Journal());
  CampaignRunOptions options = choices.options;
  // The desk's own reconcile options replace those that came in with the choices.
  options.reconcile = reconcile_;
  if (std::optional<CampaignSchedule> schedule = store.Schedule(campaign.id)) {
    // Clears the start time in this local copy; what remains of the schedule is still judged by
    // CheckDue.
    if (choices.beforeItsTime) schedule->at.reset();
    const DueCheck due = CheckDue(*schedule, choices.now);
    switch (due.readiness) {
      case Readiness::Waiting:
      case Readiness::OutsideWindow: return {CampaignRunEnd::NotDue, std::nullopt, ""};
      // Unlike the two cases above, an expired campaign is marked and then goes on to the run
      // below, which gives the result.
      case Readiness::Expired: store.MarkExpired(campaign.id, choices.now); break;
      case Readiness::Due:
        // Turns a wall-clock limit into a steady-clock one: if until is ten minutes after
        // choices.now, the last start is ten minutes from this moment, even if the system clock is
        // changed during the run.
        if (due.until) options.lastStart = std::chrono::steady_clock::now() + (*due.until - choices.now);
        break;
    }
  }
  const CampaignService service =
      ClientCampaignService(Service(), account_.userName, account_.password.Text(), campaign);
  return sending::RunCampaign(store, Journal(), campaign, service, options, choices.interrupt, choices.progress);
}

CampaignReport SendingDesk::Report(const CampaignRecord& campaign, bool withRecipients) {
  return ReadCampaignReport(Journal(), campaign, withRecipients);
}

std::optional<sms::Failure> SendingDesk::RefreshReport(const CampaignRecord& campaign, int parallel) {
  return RefreshCampaignReport(Journal(), campaign, FetchWith(Service(), account_.userName, account_.password.Text()),
                               parallel);
}

void SendingDesk::ExportReport(const CampaignRecord& campaign, const SheetWriterMaker& writerFor) {
  ExportCampaignReport(Journal(), campaign, writerFor);
}

void SendingDesk::AddOptOuts(const std::vector<std::string>& numbers) {
  // Opt-outs are kept under the endpoint and user name, so they belong to the account and not to
  // one campaign.
  CampaignStore(Journal()).AddOptOuts({account_.endpoint, account_.userName}, numbers);
}

void SendingDesk::RemoveOptOuts(const std::vector<std::string>& numbers) {
  CampaignStore(Journal()).RemoveOptOuts({account_.endpoint, account_.userName}, numbers);
}

std::vector<std::string> SendingDesk::OptOuts() {
  return CampaignStore(Journal()).OptOuts({account_.endpoint, account_.userName});
}

}  // namespace smsdesk::sending
