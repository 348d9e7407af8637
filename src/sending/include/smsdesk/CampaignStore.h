// Campaigns kept in the send journal's file: each a named plan of batches, each batch linked
// to the journal row of its send in the same transaction that writes that row, so that no
// batch is ever sent twice, whatever stops the program. And the stored opt-out list.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

// A campaign that cannot be made or run as asked (its name is taken, it is not there).
class CampaignError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CampaignRecord {
  std::int64_t id = 0;
  std::string name;
  std::string endpoint;
  std::string userName;
  std::string sender;
  bool flash = false;
  std::string source;  // the list it was made from
  std::size_t rows = 0;
  std::size_t duplicates = 0;
  std::size_t optedOut = 0;
  std::size_t invalid = 0;  // left out, or sent as they are
  std::string createdUtc;
  std::optional<std::string> cancelledUtc;  // a cancelled campaign sends no more batches
};

// Where a campaign's batch stands, read from its journal row.
enum class CampaignBatchState {
  Pending,  // never sent, surely not sent, or refused by a code that may change later
  Sending,  // its call may still be running in a program that is alive
  Sent,     // accepted
  Refused,  // refused by a code that retrying will not change
  Unknown,  // the service may or may not have taken it
};

std::string_view CampaignBatchStateName(CampaignBatchState state);  // "pending", "sending", ...

// Codes after which the run stops, keeping its place: credit (8), daily limit (4),
// maintenance (9), the account (1, 2, 10). The same batch goes again at the next run.
bool IsStoppingCode(std::int32_t code);

struct CampaignBatch {
  std::size_t index = 0;
  std::string text;
  std::size_t parts = 0;
  std::vector<std::string> recipients;
  std::optional<std::int64_t> journalRow;
  CampaignBatchState state = CampaignBatchState::Pending;
  std::optional<std::int32_t> batchId;
  std::optional<std::int32_t> code;
  std::int64_t ownerProcess = 0;
};

// Whose opt-out list: a service's endpoint and a user name on it.
struct OptOutAccount {
  std::string endpoint;
  std::string userName;
};

struct NewCampaign {
  std::string name;
  std::string endpoint;
  std::string userName;
  std::string sender;
  bool flash = false;
  std::string source;
};

class CampaignStore {
 public:
  explicit CampaignStore(SendJournal& journal) : journal_(journal) {}

  // The campaign, its batches and its recipients' fields in one transaction. Throws
  // CampaignError when the name is taken or blank.
  // An empty schedule: it may send at once, at any hour.
  CampaignRecord Create(const NewCampaign& campaign, const CampaignPlan& plan, const CampaignFields& fields = {},
                        const CampaignSchedule& schedule = {});
  // The same with the fields read from the list the plan was made of as they are written.
  CampaignRecord Create(const NewCampaign& campaign, const CampaignPlan& plan, const PlanFields& fields,
                        const CampaignSchedule& schedule = {});
  std::optional<CampaignRecord> Find(const std::string& name);
  std::vector<CampaignRecord> All();  // oldest first
  std::vector<CampaignBatch> Batches(std::int64_t campaign);

  // Takes the campaign for this process unless a live one holds it; says whether it did.
  // Throws CampaignError when the campaign was cancelled.
  bool Claim(std::int64_t campaign);
  void Release(std::int64_t campaign);

  // Writes the batch's journal row as sending and links it, in one transaction, only while
  // the batch is still linked to previousRow (nothing, or a row that settled as not sent or
  // refused for now). Returns the new row, or nothing when another program moved first.
  std::optional<std::int64_t> BeginBatch(std::int64_t campaign, const CampaignBatch& batch,
                                         const BatchDraft& draft);
  // BeginBatch for several batches, with the outcomes of earlier ones, in one transaction:
  // each batch's new row, or nothing for one another program moved first. Each outcome is
  // left as the journal wrote it (SendJournal::BeginMany).
  std::vector<std::optional<std::int64_t>> BeginBatches(
      std::int64_t campaign, const std::vector<std::pair<const CampaignBatch*, const BatchDraft*>>& batches,
      std::vector<BatchOutcome>& outcomes);

  // Nothing for a campaign made to send at once, at any hour.
  std::optional<CampaignSchedule> Schedule(std::int64_t campaign);
  // When what was unsent was given up at its expiry; nothing while it is not.
  std::optional<UtcTime> Expired(std::int64_t campaign);
  // Gives up what is unsent: no run sends it any more. Says whether it did so now.
  bool MarkExpired(std::int64_t campaign, UtcTime now);
  // A new time to start from, its window and expiry kept; a campaign that had no schedule
  // gets one in zone. Says whether the campaign is there.
  bool MoveTo(std::int64_t campaign, UtcTime at, const std::string& zone);

  // The account's opt-out list, with the numbers stored before lists were kept per account
  // (they apply to every account); remove takes a number off both.
  void AddOptOuts(const OptOutAccount& account, const std::vector<std::string>& numbers);
  void RemoveOptOuts(const OptOutAccount& account, const std::vector<std::string>& numbers);
  std::vector<std::string> OptOuts(const OptOutAccount& account);

 private:
  SendJournal& journal_;
};

}  // namespace smsdesk::sending
