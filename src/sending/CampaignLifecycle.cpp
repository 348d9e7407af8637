/*
 * Cancels and deletes campaigns, finds earlier resends that overlap a new plan, and purges old
 * journal batches. Cancelling, deleting and purging each run in one transaction, so their checks
 * and changes belong together. Cancelling and deleting first ask whether another live process is
 * at work on the campaign, and then report Running and change nothing. Finding overlaps only
 * reads.
 */
#include "CampaignLifecycle.h"

#include <unistd.h>

#include <set>

#include "JournalGuard.h"
#include "JournalTime.h"
#include "Sqlite.h"

namespace smsdesk::sending {

namespace {

// Whether a live program other than this one holds the campaign, or has one of its batches
// on the way. Inside the caller's transaction, so that no run can start in between.
bool RunningElsewhere(SqliteDatabase& database, std::int64_t campaign) {
  SqliteStatement runner = database.Prepare("SELECT runner_process FROM campaigns WHERE id = ?");
  if (!Bind(runner, campaign).Step()) throw CampaignError("the campaign is gone");
  const std::int64_t process = runner.Integer(0);
  // A runner of 0 means none is recorded. This process does not count as elsewhere, and a recorded
  // process that has ended does not hold the campaign.
  if (process != 0 && process != ::getpid() && ProcessIsRunning(process)) return true;
  // The runner alone is not enough: a batch may still be on its way under another process, which
  // is recorded as the owner of the journal batch.
  SqliteStatement sending = database.Prepare(
      "SELECT b.owner_process FROM campaign_batches c JOIN batches b ON b.id = c.journal_batch "
      "WHERE c.campaign = ? AND b.state = 'sending'");
  Bind(sending, campaign);
  while (sending.Step()) {
    const std::int64_t owner = sending.Integer(0);
    if (owner != ::getpid() && ProcessIsRunning(owner)) return true;
  }
  return false;
}

}  // namespace

CampaignChange CancelCampaign(SendJournal& journal, std::int64_t campaign) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    // Nothing has been written at this point, so leaving without a commit loses nothing. A
    // campaign that no longer exists ends in a CampaignError instead.
    if (RunningElsewhere(database, campaign)) return CampaignChange::Running;
    // The IS NULL test keeps the time of the first cancelling; cancelling again changes nothing
    // and still reports Done.
    SqliteStatement cancel = database.Prepare("UPDATE campaigns SET cancelled_utc = ? WHERE id = ? AND cancelled_utc IS NULL");
    Bind(cancel, UtcText(UtcNow()), campaign).Step();
    transaction.Commit();
    return CampaignChange::Done;
  });
}

CampaignChange DeleteCampaign(SendJournal& journal, std::int64_t campaign) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    if (RunningElsewhere(database, campaign)) return CampaignChange::Running;
    // The rows that refer to the campaign go before the campaign itself. The journal's own batches
    // are not touched, so the record of what was sent stays. The table names are fixed words
    // joined into the text, because SQL cannot bind a table name.
    for (const char* table : {"campaign_batches", "campaign_columns", "campaign_recipients"}) {
      SqliteStatement remove = database.Prepare(std::string("DELETE FROM ") + table + " WHERE campaign = ?");
      Bind(remove, campaign).Step();
    }
    SqliteStatement remove = database.Prepare("DELETE FROM campaigns WHERE id = ?");
    Bind(remove, campaign).Step();
    transaction.Commit();
    return CampaignChange::Done;
  });
}

// These two texts are the only link from a resend to the campaign it came from. ResendsHolding
// compares them whole, so a change of wording would hide the resends already kept.
std::string ReportResendSource(const std::string& campaign) { return "report of " + campaign; }
std::string UnsentResendSource(const std::string& campaign) { return "unsent of " + campaign; }

std::vector<HeldResend> ResendsHolding(SendJournal& journal, const CampaignRecord& from, const CampaignPlan& plan) {
  std::set<std::string> planned;
  // A set, so a number planned in several batches counts once in the planned total.
  for (const PlannedBatch& batch : plan.batches) planned.insert(batch.recipients.begin(), batch.recipients.end());
  CampaignStore store(journal);
  std::vector<HeldResend> holding;
  for (const CampaignRecord& other : store.All()) {
    if (other.source != ReportResendSource(from.name) && other.source != UnsentResendSource(from.name)) continue;
    std::size_t held = 0;
    for (const CampaignBatch& batch : store.Batches(other.id)) {
      // Counts the other campaign's numbers that the plan holds too, whatever the state of their
      // batches: with 5 planned numbers, 3 of them in an earlier resend, the entry says 3 of 5.
      for (const std::string& number : batch.recipients) held += planned.contains(number) ? 1 : 0;
    }
    if (held > 0) holding.push_back({other, held, planned.size()});
  }
  return holding;
}

PurgedHistory PurgeHistory(SendJournal& journal, const std::string& beforeUtc) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    PurgedHistory purged;
    // The temporary table lasts as long as the connection, so a second purge may find it there; it
    // is created only if absent and emptied before use.
    database.Execute("CREATE TEMP TABLE IF NOT EXISTS purged (id INTEGER PRIMARY KEY)");
    database.Execute("DELETE FROM purged");
    // Only batches with a settled state go; sending and unknown ones stay because their result is
    // still open, and batches of a campaign stay because the campaign refers to them. The inner IS
    // NOT NULL is needed: a single NULL in the list would make NOT IN match no row at all.
    SqliteStatement gather = database.Prepare(
        "INSERT INTO purged SELECT id FROM batches WHERE written_utc < ? "
        "AND state IN ('accepted', 'refused', 'not-sent') "
        "AND id NOT IN (SELECT journal_batch FROM campaign_batches WHERE journal_batch IS NOT NULL)");
    Bind(gather, beforeUtc).Step();
    purged.batches = static_cast<std::size_t>(database.IntegerOf("SELECT count(*) FROM purged"));
    // Counted before anything is deleted, so the total still includes the batches to be purged: 10
    // older batches with 7 gathered leave 3 kept. After the deletion the unsigned subtraction
    // could wrap round.
    SqliteStatement kept = database.Prepare("SELECT count(*) FROM batches WHERE written_utc < ?");
    Bind(kept, beforeUtc).Step();
    purged.kept = static_cast<std::size_t>(kept.Integer(0)) - purged.batches;
    // Recipients and claimed messages are found through the gathered ids and go before the batches
    // they belong to.
    database.Execute("DELETE FROM batch_recipients WHERE batch IN (SELECT id FROM purged)");
    database.Execute("DELETE FROM claimed_messages WHERE batch IN (SELECT id FROM purged)");
    database.Execute("DELETE FROM batches WHERE id IN (SELECT id FROM purged)");
    database.Execute("DELETE FROM purged");
    transaction.Commit();
    return purged;
  });
}

}  // namespace smsdesk::sending
