#include "Reconciliation.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include <unistd.h>

#include "JournalTime.h"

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

// One look: the list read back until it reaches messages older than the batch's window.
struct Look {
  bool readable = true;
  bool covers = false;  // the list reached back past the batch's time, or ended
  std::string failure;
  sms::ArrayOfMessageInfoRec records;
};

Look ReadBack(const JournalBatch& batch, const SentListing& listing, const ReconcileOptions& options,
              std::stop_token stop) {
  Look look;
  const UtcTime reachBack = batch.writtenUtc - options.tolerance;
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
    bool older = false;
    for (sms::TMessageInfoRec& record : *read.messages) {
      older = older || ListedUtc(record.ActionDateTime) < reachBack;
      look.records.push_back(std::move(record));
    }
    if (older || read.messages->size() < static_cast<std::size_t>(options.pageSize)) {
      look.covers = true;
      return look;
    }
  }
  return look;
}

// Listed times decide "not sent" only while they agree with this machine's clock: a record
// stamped later than now, or one of this journal's own batches stamped far from when it was
// written, shows a service clock off by more than the tolerance.
std::optional<std::string> ClockDisagreement(SendJournal& journal,
                                             const sms::ArrayOfMessageInfoRec& records,
                                             std::chrono::milliseconds tolerance) {
  const UtcTime now = UtcNow();
  for (const sms::TMessageInfoRec& record : records) {
    const UtcTime listed = ListedUtc(record.ActionDateTime);
    if (listed > now + tolerance) {
      return "the service lists message " + std::to_string(record.MessageId) +
             " at a time still to come here: its clock and this machine's disagree";
    }
    if (const auto written = journal.ClaimedWrittenUtc(record.MessageId);
        written && Distance(*written, listed) > tolerance) {
      return "the service lists batch " + std::to_string(record.MessageId) +
             " far from the time it was sent: its clock and this machine's disagree";
    }
  }
  return std::nullopt;
}

}  // namespace

UtcTime ListedUtc(const sms::LocalDateTime& listed) {
  const sms::MachineZone zone;
  return UtcTime(listed.time_since_epoch()) -
         std::chrono::duration_cast<std::chrono::milliseconds>(zone.OffsetNow());
}

std::optional<ListedBatch> FindListedBatch(const JournalBatch& batch,
                                           const sms::ArrayOfMessageInfoRec& records,
                                           const std::function<bool(std::int32_t)>& taken,
                                           std::chrono::milliseconds tolerance) {
  const std::vector<std::string> wanted = SortedNumbers(batch.batch.recipients);
  std::vector<Candidate> whole;                        // receivers joined
  std::map<std::string, std::vector<Candidate>> each;  // one receiver, by number
  for (const sms::TMessageInfoRec& record : records) {
    if (record.Content != batch.batch.text || taken(record.MessageId)) continue;
    const auto distance = Distance(ListedUtc(record.ActionDateTime), batch.writtenUtc);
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
    const Look look = ReadBack(*batch, listing, options, stop);
    if (!look.readable) {
      return {BatchState::Unknown, std::nullopt,
              "the service's list of sent messages could not be read: " + look.failure};
    }
    const auto taken = [&](std::int32_t id) { return journal.IsClaimedByOther(id, row); };
    if (const auto found = FindListedBatch(*batch, look.records, taken, options.tolerance)) {
      if (journal.SettleFound(row, found->batchId, found->messageIds)) {
        return {BatchState::Accepted, found->batchId, ""};
      }
      continue;  // another program claimed that record or settled the row meanwhile: look again
    }
    if (const auto disagreement = ClockDisagreement(journal, look.records, options.tolerance)) {
      return {BatchState::Unknown, std::nullopt, *disagreement};
    }
    if (!look.covers) {
      return {BatchState::Unknown, std::nullopt,
              "the service's list of sent messages does not reach back to the batch"};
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
