/*
 * Keeps campaigns in the send journal's database: their rows, planned batches and schedules, and
 * the opt-out numbers of accounts. A campaign is written whole in one transaction. A batch's state
 * is not stored with it but worked out on reading, from the journal row it is linked to and from
 * whether the process that owned that row still runs. Claim and Release mark which process runs a
 * campaign, while BeginBatches links batches to new journal rows without testing that mark.
 */
#include "CampaignStore.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "CampaignFieldsWriting.h"
#include "JournalGuard.h"
#include "JournalTime.h"
#include "Sqlite.h"

namespace smsdesk::sending {

namespace {

// A refusal with one of these codes leaves its batch Pending in StateOf; with another code the
// batch is Refused. Changing the set also changes how batches already in the journal are read,
// since states are derived.
constexpr std::array<std::int32_t, 6> kStoppingCodes{8, 4, 9, 1, 2, 10};

std::string JoinedLines(const std::vector<std::string>& numbers) {
  std::string text;
  for (const std::string& number : numbers) text += (text.empty() ? "" : "\n") + number;
  return text;
}

// Undoes JoinedLines. Empty text gives no lines rather than one empty line, so an empty recipient
// list survives the round trip.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// No journal row, a row marked NotSent, and a refusal with a stopping code all count as Pending,
// that is, still to be sent.
CampaignBatchState StateOf(std::optional<BatchState> journal, std::optional<std::int64_t> code,
                           std::int64_t owner) {
  if (!journal) return CampaignBatchState::Pending;
  switch (*journal) {
    case BatchState::Accepted: return CampaignBatchState::Sent;
    case BatchState::NotSent: return CampaignBatchState::Pending;
    case BatchState::Refused:
      return code && IsStoppingCode(static_cast<std::int32_t>(*code)) ? CampaignBatchState::Pending
                                                                       : CampaignBatchState::Refused;
    case BatchState::Sending:
      // A row left in Sending by a process that has ended is Unknown, not Pending: the batch may
      // have gone out before the process died, and sending it again could reach people twice.
      return owner == ::getpid() || ProcessIsRunning(owner) ? CampaignBatchState::Sending
                                                            : CampaignBatchState::Unknown;
    case BatchState::Unknown: return CampaignBatchState::Unknown;
  }
  return CampaignBatchState::Unknown;
}

// ReadCampaign reads these columns by position, so a column added or moved here must be matched
// there; cancelled_utc, the last, is index 12.
constexpr char kCampaignColumns[] =
    "id, name, endpoint, user_name, sender, flash, source, list_rows, duplicates, opted_out, "
    "invalid, created_utc, cancelled_utc";

CampaignRecord ReadCampaign(const SqliteStatement& row) {
  CampaignRecord record;
  record.id = row.Integer(0);
  record.name = row.Text(1);
  record.endpoint = row.Text(2);
  record.userName = row.Text(3);
  record.sender = row.Text(4);
  record.flash = row.Integer(5) != 0;
  record.source = row.Text(6);
  record.rows = static_cast<std::size_t>(row.Integer(7));
  record.duplicates = static_cast<std::size_t>(row.Integer(8));
  record.optedOut = static_cast<std::size_t>(row.Integer(9));
  record.invalid = static_cast<std::size_t>(row.Integer(10));
  record.createdUtc = row.Text(11);
  record.cancelledUtc = row.OptionalText(12);
  return record;
}

std::optional<std::int64_t> MillisecondsOf(const std::optional<UtcTime>& time) {
  if (!time) return std::nullopt;
  return time->time_since_epoch().count();
}

std::optional<UtcTime> TimeOf(std::optional<std::int64_t> milliseconds) {
  if (!milliseconds) return std::nullopt;
  return UtcTime(std::chrono::milliseconds(*milliseconds));
}

// An empty schedule writes no row, and Schedule then finds none. The window is stored as two
// minute counts, 09:00-20:00 as 540 and 1200, both NULL without a window.
void WriteSchedule(SqliteDatabase& database, std::int64_t campaign, const CampaignSchedule& schedule) {
  if (schedule.Empty()) return;
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;
  if (schedule.window) {
    start = schedule.window->start.count();
    end = schedule.window->end.count();
  }
  SqliteStatement insert = database.Prepare(
      "INSERT INTO campaign_schedules (campaign, time_zone, at_utc_ms, window_start, window_end, expire_utc_ms) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  Bind(insert, campaign, schedule.timeZone, MillisecondsOf(schedule.at), start, end, MillisecondsOf(schedule.expire))
      .Step();
}

}  // namespace

std::string_view CampaignBatchStateName(CampaignBatchState state) {
  switch (state) {
    case CampaignBatchState::Pending: return "pending";
    case CampaignBatchState::Sending: return "sending";
    case CampaignBatchState::Sent: return "sent";
    case CampaignBatchState::Refused: return "refused";
    case CampaignBatchState::Unknown: return "unknown";
  }
  return "unknown";
}

bool IsStoppingCode(std::int32_t code) {
  return std::find(kStoppingCodes.begin(), kStoppingCodes.end(), code) != kStoppingCodes.end();
}

namespace {

// The campaign's row, its batches, the fields writeFields writes and its schedule, in one
// transaction.
template <typename WriteFields>
void Insert(SendJournal& journal, const NewCampaign& campaign, const CampaignPlan& plan,
            const CampaignSchedule& schedule, WriteFields&& writeFields) {
  if (campaign.name.find_first_not_of(" \t") == std::string::npos) {
    throw CampaignError("a campaign needs a name");
  }
  Guarded(journal, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement taken = database.Prepare("SELECT 1 FROM campaigns WHERE name = ?");
    // Asked before inserting so that a taken name gives a readable CampaignError. The throw skips
    // Commit, as does a throw from a step below, so no part of the campaign is committed.
    if (Bind(taken, campaign.name).Step()) throw CampaignError("there is a campaign named \"" + campaign.name + "\" already");
    SqliteStatement insert = database.Prepare(
        "INSERT INTO campaigns (name, endpoint, user_name, sender, flash, source, list_rows, "
        "duplicates, opted_out, invalid, created_utc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Bind(insert, campaign.name, campaign.endpoint, campaign.userName, campaign.sender, campaign.flash,
         campaign.source, plan.rows, plan.duplicates, plan.optedOut, plan.invalid.size(), UtcText(UtcNow()))
        .Step();
    // Must be read before the batch inserts below, which would replace it with their own row ids.
    const std::int64_t id = database.LastInsertedRow();
    SqliteStatement batch = database.Prepare(
        "INSERT INTO campaign_batches (campaign, position, text, parts, recipients) VALUES (?, ?, ?, ?, ?)");
    for (std::size_t index = 0; index < plan.batches.size(); ++index) {
      const PlannedBatch& planned = plan.batches[index];
      batch.Reset();
      // The index in the plan becomes the position, by which Batches orders and BeginBatches finds
      // the batch.
      Bind(batch, id, index, planned.text, planned.parts, JoinedLines(planned.recipients)).Step();
    }
    writeFields(database, id);
    WriteSchedule(database, id, schedule);
    transaction.Commit();
  });
}

}  // namespace

// Reads the campaign back by its name, so the caller gets the record as stored, with its id and
// creation time.
CampaignRecord CampaignStore::Create(const NewCampaign& campaign, const CampaignPlan& plan,
                                     const CampaignFields& fields, const CampaignSchedule& schedule) {
  Insert(journal_, campaign, plan, schedule,
         [&](SqliteDatabase& database, std::int64_t id) { WriteCampaignFields(database, id, fields); });
  return *Find(campaign.name);
}

CampaignRecord CampaignStore::Create(const NewCampaign& campaign, const CampaignPlan& plan, const PlanFields& fields,
                                     const CampaignSchedule& schedule) {
  Insert(journal_, campaign, plan, schedule,
         [&](SqliteDatabase& database, std::int64_t id) { WriteCampaignFields(database, id, fields); });
  return *Find(campaign.name);
}

std::optional<CampaignRecord> CampaignStore::Find(const std::string& name) {
  return Guarded(journal_, [&](SqliteDatabase& database) -> std::optional<CampaignRecord> {
    SqliteStatement query =
        database.Prepare(std::string("SELECT ") + kCampaignColumns + " FROM campaigns WHERE name = ?");
    if (!Bind(query, name).Step()) return std::nullopt;
    return ReadCampaign(query);
  });
}

std::vector<CampaignRecord> CampaignStore::All() {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare(std::string("SELECT ") + kCampaignColumns + " FROM campaigns ORDER BY id");
    std::vector<CampaignRecord> records;
    while (query.Step()) records.push_back(ReadCampaign(query));
    return records;
  });
}

std::vector<CampaignBatch> CampaignStore::Batches(std::int64_t campaign) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    // The LEFT JOIN keeps batches that have no journal row yet; their b columns come back NULL.
    SqliteStatement query = database.Prepare(
        "SELECT c.position, c.text, c.parts, c.recipients, c.journal_batch, b.state, b.batch_id, b.code, "
        "b.owner_process FROM campaign_batches c LEFT JOIN batches b ON b.id = c.journal_batch "
        "WHERE c.campaign = ? ORDER BY c.position");
    Bind(query, campaign);
    std::vector<CampaignBatch> batches;
    while (query.Step()) {
      CampaignBatch batch;
      batch.index = static_cast<std::size_t>(query.Integer(0));
      batch.text = query.Text(1);
      batch.parts = static_cast<std::size_t>(query.Integer(2));
      batch.recipients = SplitLines(query.Text(3));
      batch.journalRow = query.OptionalInteger(4);
      const std::optional<BatchState> journal =
          batch.journalRow ? StateNamed(query.Text(5)) : std::optional<BatchState>();
      const auto batchId = query.OptionalInteger(6);
      const auto code = query.OptionalInteger(7);
      batch.ownerProcess = batch.journalRow ? query.Integer(8) : 0;
      batch.state = StateOf(journal, code, batch.ownerProcess);
      // The batch id is passed on for Sent alone, while the code below is kept in other states
      // too, so a batch that is Pending after a stopping refusal still shows its code.
      if (batchId && batch.state == CampaignBatchState::Sent) batch.batchId = static_cast<std::int32_t>(*batchId);
      if (code) batch.code = static_cast<std::int32_t>(*code);
      batches.push_back(std::move(batch));
    }
    return batches;
  });
}

// Makes this process the campaign's runner, or gives false while another running process holds it.
// The holder is read and replaced in one transaction. A cancelled or missing campaign throws
// instead of giving false.
bool CampaignStore::Claim(std::int64_t campaign) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement holder = database.Prepare("SELECT runner_process, name, cancelled_utc FROM campaigns WHERE id = ?");
    if (!Bind(holder, campaign).Step()) throw CampaignError("the campaign is gone");
    if (const auto cancelled = holder.OptionalText(2)) {
      throw CampaignError("campaign \"" + holder.Text(1) + "\" was cancelled (" + *cancelled + "); it sends no more batches");
    }
    const std::int64_t process = holder.Integer(0);
    // 0 means no runner. A process may claim again what it already holds, and a claim left by a
    // process that has ended is taken over, so a crash does not lock the campaign for good.
    if (process != 0 && process != ::getpid() && ProcessIsRunning(process)) return false;
    SqliteStatement claim = database.Prepare("UPDATE campaigns SET runner_process = ? WHERE id = ?");
    Bind(claim, ::getpid(), campaign).Step();
    transaction.Commit();
    return true;
  });
}

// The test on runner_process keeps a process that does not hold the claim from clearing another's.
void CampaignStore::Release(std::int64_t campaign) {
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement release = database.Prepare("UPDATE campaigns SET runner_process = 0 WHERE id = ? AND runner_process = ?");
    Bind(release, campaign, ::getpid()).Step();
  });
}

std::optional<std::int64_t> CampaignStore::BeginBatch(std::int64_t campaign, const CampaignBatch& batch,
                                                      const BatchDraft& draft) {
  std::vector<BatchOutcome> none;
  return BeginBatches(campaign, {{&batch, &draft}}, none).front();
}

// Starts journal rows for the drafts and links the batches to them. The results stand in the order
// BeginMany gives its rows, with a 0 turned into an empty optional. The pairs hold borrowed
// pointers, which must stay valid for the whole call.
std::vector<std::optional<std::int64_t>> CampaignStore::BeginBatches(
    std::int64_t campaign, const std::vector<std::pair<const CampaignBatch*, const BatchDraft*>>& batches,
    std::vector<BatchOutcome>& outcomes) {
  std::vector<const BatchDraft*> drafts;
  // The order of batches is kept, since the callback below uses its index to look up the batch
  // there.
  for (const auto& [batch, draft] : batches) drafts.push_back(draft);
  const std::vector<std::int64_t> rows =
      journal_.BeginMany(drafts, outcomes, [&](SqliteDatabase& database, std::size_t index, std::int64_t newRow) {
        // Links only if the batch still points at the row it had when read. If it was read with
        // row 7 and another process has since linked row 9, the update changes nothing. IS is
        // needed rather than =, as a batch not yet linked has NULL here and = never matches NULL.
        KeptStatement link = database.Kept(
            "UPDATE campaign_batches SET journal_batch = ? WHERE campaign = ? AND position = ? AND "
            "journal_batch IS ?");
        Bind(link, newRow, campaign, batches[index].first->index, batches[index].first->journalRow).Step();
        return database.ChangedRows() == 1;  // false rolls the new row back: another program moved first
      });
  std::vector<std::optional<std::int64_t>> linked;
  for (const std::int64_t row : rows) linked.push_back(row != 0 ? std::optional(row) : std::nullopt);
  return linked;
}

std::optional<CampaignSchedule> CampaignStore::Schedule(std::int64_t campaign) {
  return Guarded(journal_, [&](SqliteDatabase& database) -> std::optional<CampaignSchedule> {
    SqliteStatement query = database.Prepare(
        "SELECT time_zone, at_utc_ms, window_start, window_end, expire_utc_ms FROM campaign_schedules "
        "WHERE campaign = ?");
    if (!Bind(query, campaign).Step()) return std::nullopt;
    CampaignSchedule schedule;
    schedule.timeZone = query.Text(0);
    schedule.at = TimeOf(query.OptionalInteger(1));
    const auto start = query.OptionalInteger(2);
    const auto end = query.OptionalInteger(3);
    // A window needs both ends; a row first written by MoveTo has neither.
    if (start && end) schedule.window = SendWindow{std::chrono::minutes(*start), std::chrono::minutes(*end)};
    schedule.expire = TimeOf(query.OptionalInteger(4));
    return schedule;
  });
}

// Empty both for a campaign not marked as expired and for one without a schedule row; the two
// cannot be told apart here.
std::optional<UtcTime> CampaignStore::Expired(std::int64_t campaign) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare("SELECT expired_utc_ms FROM campaign_schedules WHERE campaign = ?");
    return Bind(query, campaign).Step() ? TimeOf(query.OptionalInteger(0)) : std::nullopt;
  });
}

// The IS NULL test keeps the first expiry time and gives true only to the call that set it, so a
// caller can act on the expiry once. Without a schedule row nothing is marked and the answer is
// false.
bool CampaignStore::MarkExpired(std::int64_t campaign, UtcTime now) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement expire =
        database.Prepare("UPDATE campaign_schedules SET expired_utc_ms = ? WHERE campaign = ? AND expired_utc_ms IS NULL");
    Bind(expire, now.time_since_epoch().count(), campaign).Step();
    return database.ChangedRows() > 0;
  });
}

// Sets the start time whether or not the campaign has a schedule row. Where one exists, only
// at_utc_ms changes: its zone, window and expiry stay, and the zone argument serves just a new
// row.
bool CampaignStore::MoveTo(std::int64_t campaign, UtcTime at, const std::string& zone) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    // Selecting from campaigns makes an unknown id insert nothing, which gives false. The WHERE
    // also lets SQLite read ON CONFLICT as the upsert clause rather than as a join condition.
    SqliteStatement move = database.Prepare(
        "INSERT INTO campaign_schedules (campaign, time_zone, at_utc_ms) SELECT id, ?, ? FROM campaigns "
        "WHERE id = ? ON CONFLICT (campaign) DO UPDATE SET at_utc_ms = excluded.at_utc_ms");
    Bind(move, zone, at.time_since_epoch().count(), campaign).Step();
    return database.ChangedRows() > 0;
  });
}

void CampaignStore::AddOptOuts(const OptOutAccount& account, const std::vector<std::string>& numbers) {
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    // OR IGNORE passes over a row that a uniqueness constraint rejects, so one such number does
    // not fail the whole list.
    SqliteStatement insert = database.Prepare(
        "INSERT OR IGNORE INTO account_opt_outs (endpoint, user_name, number, added_utc) VALUES (?, ?, ?, ?)");
    for (const std::string& number : numbers) {
      insert.Reset();
      Bind(insert, account.endpoint, account.userName, number, UtcText(UtcNow())).Step();
    }
    transaction.Commit();
  });
}

// Deletes by the same two conditions OptOuts reads by; with the account's own condition alone, a
// number kept under the other one would still be listed afterwards. The second condition is not
// tied to the account, so removing such a row takes it from the lists of other accounts too.
void CampaignStore::RemoveOptOuts(const OptOutAccount& account, const std::vector<std::string>& numbers) {
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement remove = database.Prepare(
        "DELETE FROM account_opt_outs WHERE number = ? AND "
        "((endpoint = ? AND user_name = ?) OR (endpoint = '' AND user_name = ''))");
    for (const std::string& number : numbers) {
      remove.Reset();
      Bind(remove, number, account.endpoint, account.userName).Step();
    }
    transaction.Commit();
  });
}

std::vector<std::string> CampaignStore::OptOuts(const OptOutAccount& account) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    // DISTINCT is needed because one number can match under both conditions.
    SqliteStatement query = database.Prepare(
        "SELECT DISTINCT number FROM account_opt_outs WHERE (endpoint = ? AND user_name = ?) "
        "OR (endpoint = '' AND user_name = '') ORDER BY number");
    Bind(query, account.endpoint, account.userName);
    std::vector<std::string> numbers;
    while (query.Step()) numbers.push_back(query.Text(0));
    return numbers;
  });
}

}  // namespace smsdesk::sending
