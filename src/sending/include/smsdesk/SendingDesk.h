// The one home for sending, as sms::Client is for the service: the window, the campaign
// dialog and smsdesk-cli send a batch, make, run and report a campaign and keep the opt-out
// list through it. Each front door maps its one result type (SendOutcome, or a campaign's
// CampaignRunResult) and its one error type (JournalError) to an exit status or a message,
// and holds no sending logic of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignReport.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/Reconciliation.h>
#include <smsdesk/SecretText.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

// Whose sends these are: the service's address and one of its accounts.
struct Account {
  std::string endpoint;
  std::string userName;
  sms::SecretText password;
};

// One batch as a person or a script asks for it.
struct OneBatch {
  std::string sender;
  std::vector<std::string> recipients;
  std::string text;
  bool flash = false;
};

// What became of a batch, in the words every front door tells it.
enum class Verdict {
  Accepted,   // the service gave it a batch id
  Refused,    // the service answered with another code
  NotSent,    // it surely did not reach the service: sending it again is safe
  MaybeSent,  // the service may have acted on it: it must not be sent again before it is settled
  Held,       // not sent: an identical batch is still open (sending or unknown), see heldBy
};

struct SendOutcome {
  Verdict verdict = Verdict::MaybeSent;
  std::int64_t row = 0;                 // its journal row; 0 when it was not journalled
  std::optional<std::int32_t> code;     // the service's answer: 0 when accepted
  std::optional<std::int32_t> batchId;  // accepted
  bool settledFromList = false;         // the service's list of sent messages decided it
  std::optional<sms::Failure> failure;  // why the service's answer did not come
  std::string detail;                   // why it is still maybe sent, or not sent after all
  std::optional<JournalBatch> heldBy;   // Held: the open batch it repeats
  // The journal failed once the request had gone: the outcome is still told, and the row,
  // left sending, is settled later.
  std::optional<JournalError> journalFailure;
};

struct SendChoices {
  // Sends even when an identical batch is still open: the person has been told.
  bool evenIfOpen = false;
};

struct CampaignRunChoices {
  CampaignRunOptions options;
  std::stop_token interrupt;
  std::function<void(const CampaignProgress&)> progress;
  UtcTime now;                 // what a scheduled campaign's time and window are held against
  bool beforeItsTime = false;  // a person asked to send it now: its send window still holds
};

class SendingDesk {
 public:
  // journal may be null: a send then goes out without a row and is never settled. The
  // journal and the client must outlive the desk.
  SendingDesk(SendJournal* journal, const sms::Client& client, Account account, ReconcileOptions reconcile = {});
  // For what asks the service nothing: making a campaign, reading its report, the opt-outs,
  // and looking for a batch like one about to go from account.
  explicit SendingDesk(SendJournal& journal, Account account = {});

  const Account& AccountOf() const { return account_; }

  // One batch. An identical batch still open holds it back (Held) unless choices say so; a
  // reply that is not the service's answer leaves it MaybeSent, for SettleLost.
  SendOutcome Send(const OneBatch& batch, SendChoices choices = {});
  // A MaybeSent batch looked for in the service's list: Accepted, NotSent, or still MaybeSent.
  SendOutcome SettleLost(SendOutcome outcome, std::stop_token stop = {});

  // The newest batch like this one that the service accepted a moment ago, as a second
  // press would send it again.
  std::optional<JournalBatch> AcceptedRepeatOf(const OneBatch& batch);
  // The oldest batch like this one that is still sending or unknown.
  std::optional<JournalBatch> OpenRepeatOf(const OneBatch& batch);
  // This account's batches left open by earlier runs, each settled from the service's list.
  std::vector<SettledRow> SettleOpenBatches(std::stop_token stop = {});

  // A campaign, its batches and its recipients' fields, in one transaction: whole or not
  // there. Throws CampaignError (the name is taken or blank).
  CampaignRecord CreateCampaign(const NewCampaign& campaign, const CampaignPlan& plan, const CampaignFields& fields,
                                const CampaignSchedule& schedule = {});
  // The same with the fields read from the plan's list as they are written: a long list's
  // cells are not gathered a second time.
  CampaignRecord CreateCampaign(const NewCampaign& campaign, const CampaignPlan& plan, const PlanFields& fields,
                                const CampaignSchedule& schedule = {});
  // The recipients of report in those final states (plan, as PlanFromReport made it), as a
  // new campaign with the sender, flash and fields of the report's campaign. Throws
  // CampaignError.
  CampaignRecord CreateCampaignFromReport(const std::string& name, const CampaignReport& report,
                                          const std::set<std::int32_t>& states, const CampaignPlan& plan);

  // A scheduled campaign goes only when due: NotDue says when it may, and an expired one
  // only has its batches in doubt settled. Throws CampaignError when the campaign was made
  // for another service or account.
  CampaignRunResult RunCampaign(const CampaignRecord& campaign, const CampaignRunChoices& choices);

  // Without recipients, the totals and batches alone, however long the campaign.
  CampaignReport Report(const CampaignRecord& campaign, bool withRecipients = true);
  // Asks the service for what is not final yet, `parallel` batches at once; the first failed
  // exchange ends it.
  std::optional<sms::Failure> RefreshReport(const CampaignRecord& campaign, int parallel = 1);
  // Every recipient's line written as it is read from the journal. Throws ExportError.
  void ExportReport(const CampaignRecord& campaign, const SheetWriterMaker& writerFor);

  // The opt-out list of the desk's account (endpoint and user name), with the numbers stored
  // before lists were kept per account.
  void AddOptOuts(const std::vector<std::string>& numbers);
  void RemoveOptOuts(const std::vector<std::string>& numbers);
  std::vector<std::string> OptOuts();

 private:
  SendJournal& Journal();
  const sms::Client& Service() const;
  BatchDraft DraftOf(const OneBatch& batch) const;
  SendOutcome RecordOutcome(std::int64_t row, const sms::Outcome<sms::SendResult>& sent);

  SendJournal* journal_;
  const sms::Client* client_;
  Account account_;
  ReconcileOptions reconcile_;
};

}  // namespace smsdesk::sending
