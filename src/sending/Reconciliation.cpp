#include "Reconciliation.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include <unistd.h>

#include "BatchIdCheck.h"
#include "JournalTime.h"
#include "ServiceClock.h"

namespace smsdesk::sending {

namespace {

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> SortedNumbers(std::vector<std::string> numbers) {
  for (std::string& number : numbers) number = Trimmed(number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<std::string> SplitAtCommas(const std::string& receivers) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = receivers.find(',', start);
    parts.push_back(receivers.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

std::chrono::milliseconds Distance(UtcTime a, UtcTime b) { return a > b ? a - b : b - a; }

struct Candidate {
  const sms::TMessageInfoRec* record;
  std::chrono::milliseconds distance;
};

// Pauses between two looks at the list; false when a stop request ended the pause.
bool Pause(std::chrono::milliseconds pause, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, pause, [] { return false; });
  return !stop.stop_requested();
}

// One look: the list read back until it reaches messages older than the batch's window on
// the service's clock, as far as the pages read so far tell that clock.
struct Look {
  bool readable = true;
  bool covers = false;  // the list reached back past every place the batch could be, or ended
  std::string failure;
  sms::ArrayOfMessageInfoRec records;
  ClockEvidence evidence;
  ServiceClock clock;
};

// A listed record of a batch this journal accepted, with that batch's text: its listed time
// and the row's time written are one moment on the two clocks.
void NoteKnownBatch(SendJournal& journal, const JournalBatch& batch, const sms::TMessageInfoRec& record,
                    ClockEvidence& evidence) {
  const std::optional<JournalBatch> known =
      journal.ClaimantOf(record.MessageId, batch.batch.endpoint, batch.batch.userName);
  if (!known || known->row == batch.row || known->batch.text != record.Content) return;
  evidence.knownBatches.push_back({ListedUtc(record.ActionDateTime) - known->writtenUtc,
                                   "batch " + std::to_string(record.MessageId) + " (journal row " +
                                       std::to_string(known->row) + ")"});
}

Look ReadBack(SendJournal& journal, const JournalBatch& batch, const SentListing& listing,
              const ReconcileOptions& options, std::stop_token stop) {
  Look look;
  std::optional<UtcTime> oldest;
  for (int page = 0; page < options.maxPages; ++page) {
    if (stop.stop_requested()) {
      look.readable = false;
      look.failure = "the check was abandoned";
      return look;
    }
    const std::int64_t index = 1 + static_cast<std::int64_t>(page) * options.pageSize;
    if (index > INT32_MAX) break;
    ListingPage read = listing(batch.batch.sender, static_cast<std::int32_t>(index), options.pageSize);
    if (!read.messages) {
      look.readable = false;
      look.failure = read.failure;
      return look;
    }
    if (read.date) look.evidence.dateHeaders.push_back({read.date->Offset(), "its Date header"});
    for (sms::TMessageInfoRec& record : *read.messages) {
      const UtcTime listed = ListedUtc(record.ActionDateTime);
      if (!oldest || listed < *oldest) oldest = listed;
      NoteKnownBatch(journal, batch, record, look.evidence);
      look.records.push_back(std::move(record));
    }
    look.clock = LearnServiceClock(look.evidence, options.tolerance);
    const auto earliest = *std::min_element(look.clock.lookAt.begin(), look.clock.lookAt.end());
    const UtcTime reachBack = batch.writtenUtc + earliest - options.tolerance;
    if ((oldest && *oldest < reachBack) || read.messages->size() < static_cast<std::size_t>(options.pageSize)) {
      look.covers = true;
      return look;
    }
  }
  return look;
}

// Listed times decide "not sent" only while they agree with the service's clock as learned:
// a record stamped later than the service's now shows that clock wrongly read.
std::optional<std::string> FutureRecord(const Look& look, std::chrono::milliseconds offset,
                                        std::chrono::milliseconds tolerance) {
  const UtcTime serviceNow = UtcNow() + offset;
  for (const sms::TMessageInfoRec& record : look.records) {
    if (ListedUtc(record.ActionDateTime) > serviceNow + tolerance) {
      return "the service lists message " + std::to_string(record.MessageId) +
             " at a time still to come on its clock as learned (" + OffsetText(offset) +
             "): its clock and this machine's disagree";
    }
  }
  return std::nullopt;
}

// A record with the batch's text and recipients that no other batch of this journal accounts
// for may be the batch, listed where the Date header did not lead us to look (a service that
// writes its times in another zone): never "not sent" beside it on that header alone.
std::optional<std::string> LookAlike(SendJournal& journal, const JournalBatch& batch, const Look& look) {
  const std::vector<std::string> wanted = SortedNumbers(batch.batch.recipients);
  for (const sms::TMessageInfoRec& record : look.records) {
    if (record.Content != batch.batch.text || SortedNumbers(SplitAtCommas(record.Receiver)) != wanted) continue;
    const auto claimant = journal.ClaimantOf(record.MessageId, batch.batch.endpoint, batch.batch.userName);
    if (claimant && claimant->row != batch.row && claimant->batch.text == record.Content) continue;
    return "the service lists message " + std::to_string(record.MessageId) +
           " with this batch's text and recipients, far from when it was sent: it may be this batch";
  }
  return std::nullopt;
}

}  // namespace

UtcTime ListedUtc(const sms::LocalDateTime& listed) { return ListedUtc(listed, sms::MachineZone().OffsetNow()); }

UtcTime ListedUtc(const sms::LocalDateTime& listed, std::chrono::seconds zoneOffset) {
  return UtcTime(listed.time_since_epoch()) - std::chrono::duration_cast<std::chrono::milliseconds>(zoneOffset);
}

std::optional<ListedBatch> FindListedBatch(const JournalBatch& batch,
                                           const sms::ArrayOfMessageInfoRec& records,
                                           const std::function<bool(std::int32_t)>& taken,
                                           std::chrono::milliseconds tolerance,
                                           std::chrono::milliseconds serviceOffset) {
  const UtcTime expected = batch.writtenUtc + serviceOffset;
  const std::vector<std::string> wanted = SortedNumbers(batch.batch.recipients);
  std::vector<Candidate> whole;                        // receivers joined
  std::map<std::string, std::vector<Candidate>> each;  // one receiver, by number
  for (const sms::TMessageInfoRec& record : records) {
    if (record.Content != batch.batch.text || taken(record.MessageId)) continue;
    const auto distance = Distance(ListedUtc(record.ActionDateTime), expected);
    if (distance > tolerance) continue;
    const std::vector<std::string> receivers = SortedNumbers(SplitAtCommas(record.Receiver));
    if (receivers == wanted) {
      whole.push_back({&record, distance});
    } else if (receivers.size() == 1) {
      each[receivers.front()].push_back({&record, distance});
    }
  }
  const auto nearer = [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; };
  if (!whole.empty()) {
    const Candidate& best = *std::min_element(whole.begin(), whole.end(), nearer);
    return ListedBatch{best.record->MessageId, {best.record->MessageId}};
  }
  if (wanted.size() < 2) return std::nullopt;

  // One record per recipient; a number given twice needs two records.
  ListedBatch found;
  for (auto& [number, candidates] : each) std::sort(candidates.begin(), candidates.end(), nearer);
  std::map<std::string, std::size_t> used;
  for (const std::string& number : wanted) {
    const auto candidates = each.find(number);
    std::size_t& next = used[number];
    if (candidates == each.end() || next >= candidates->second.size()) return std::nullopt;
    found.messageIds.push_back(candidates->second[next++].record->MessageId);
  }
  found.batchId = *std::min_element(found.messageIds.begin(), found.messageIds.end());
  return found;
}

Finding Reconcile(SendJournal& journal, std::int64_t row, const SentListing& listing,
                  const ReconcileOptions& options, std::stop_token stop) {
  for (int attempt = 1;; ++attempt) {
    const std::optional<JournalBatch> batch = journal.Find(row);
    if (!batch) return {BatchState::Unknown, std::nullopt, "the journal has no such batch"};
    if (batch->state != BatchState::Unknown && batch->state != BatchState::Sending) {
      return {batch->state, batch->batchId, batch->detail};  // settled meanwhile, by another program
    }
    const Look look = ReadBack(journal, *batch, listing, options, stop);
    if (!look.readable) {
      return {BatchState::Unknown, std::nullopt,
              "the service's list of sent messages could not be read: " + look.failure};
    }
    // Asked only of records with the batch's text. A claim by a row of another text is stale
    // (a service that gave an id again, a sandbox started afresh): the record is not that row's.
    const auto taken = [&](std::int32_t id) {
      if (!journal.IsClaimedByOther(id, row)) return false;
      const auto claimant = journal.ClaimantOf(id, batch->batch.endpoint, batch->batch.userName);
      return !claimant || claimant->batch.text == batch->batch.text;
    };
    std::optional<ListedBatch> found;
    for (const std::chrono::milliseconds offset : look.clock.lookAt) {
      found = FindListedBatch(*batch, look.records, taken, options.tolerance, offset);
      if (found) break;
    }
    if (found) {
      const AcceptResult settled = journal.SettleFound(row, found->batchId, found->messageIds);
      if (settled) return {BatchState::Accepted, found->batchId, ""};
      if (settled.outcome == AcceptOutcome::IdHeld) {
        const std::string detail = "the service lists it, but " + HeldBatchIdDetail(found->batchId, settled.holder);
        journal.MarkUnknown(row, detail);
        return {BatchState::Unknown, std::nullopt, detail};
      }
      // A stale claim stays where it is, and looking again would find the same records.
      if (settled.outcome == AcceptOutcome::MessageClaimed) {
        const auto claimant = journal.Find(settled.holder);
        if (claimant && claimant->batch.text != batch->batch.text) {
          const std::string detail = "the service lists it, but under message ids journal row " +
                                     std::to_string(settled.holder) + " already claimed";
          journal.MarkUnknown(row, detail);
          return {BatchState::Unknown, std::nullopt, detail};
        }
      }
      continue;  // another program claimed that record or settled the row meanwhile: look again
    }
    if (!look.clock.offset) {
      return {BatchState::Unknown, std::nullopt,
              look.clock.doubt + ", so a batch missing from its list is not taken as not sent"};
    }
    if (const auto future = FutureRecord(look, *look.clock.offset, options.tolerance)) {
      return {BatchState::Unknown, std::nullopt, *future};
    }
    if (const auto alike = look.clock.fromListedTimes ? std::nullopt : LookAlike(journal, *batch, look)) {
      return {BatchState::Unknown, std::nullopt, *alike};
    }
    if (!look.covers) {
      return {BatchState::Unknown, std::nullopt,
              "the service's list of sent messages does not reach back to the batch"};
    }
    if (IsHeldBatchIdDetail(batch->detail)) {
      return {BatchState::Unknown, std::nullopt,
              batch->detail + "; the service answered that it took the batch, so its list does not make it not sent"};
    }
    if (attempt >= options.tries) {
      const std::string detail = "not in the service's list of sent messages";
      if (journal.MarkNotSent(row, detail, true)) return {BatchState::NotSent, std::nullopt, detail};
      continue;
    }
    journal.CountCheck(row);
    if (!Pause(options.pause, stop)) {
      return {BatchState::Unknown, std::nullopt, "the check was abandoned"};
    }
  }
}

std::vector<SettledRow> SettleOpenBatches(SendJournal& journal, const std::string& endpoint,
                                          const std::string& userName, const SentListing& listing,
                                          const ReconcileOptions& options, std::stop_token stop) {
  std::vector<SettledRow> settled;
  for (JournalBatch& batch : journal.InStates({BatchState::Sending, BatchState::Unknown})) {
    SettledRow row{batch, std::nullopt, {}};
    if (batch.batch.endpoint != endpoint) {
      row.skipped = "sent to another service, " + batch.batch.endpoint;
    } else if (batch.batch.userName != userName) {
      row.skipped = "sent from another account, " + batch.batch.userName;
    } else if (batch.state == BatchState::Sending && batch.ownerProcess != ::getpid() &&
               ProcessIsRunning(batch.ownerProcess)) {
      row.skipped = "still being sent by process " + std::to_string(batch.ownerProcess);
    } else if (stop.stop_requested()) {
      row.skipped = "the check was abandoned";
    } else {
      if (batch.state == BatchState::Sending) {
        journal.MarkUnknown(batch.row, "the program sending it stopped before the call ended");
      }
      row.finding = Reconcile(journal, batch.row, listing, options, stop);
    }
    settled.push_back(std::move(row));
  }
  return settled;
}

}  // namespace smsdesk::sending
