// What became of a batch whose reply never came, in the service's own word: its list of
// sent messages. Nothing here ever sends anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "SendJournal.h"
#include "uSmsUtils.h"

namespace smsdesk::sending {

// One page of the sent messages of a sender line, newest first (index from 1); no
// messages and a failure line when the page could not be read. date: the reply's Date
// header, when it had one, which says how far the service's clock is from this machine's.
struct ListingPage {
  std::optional<sms::ArrayOfMessageInfoRec> messages;
  std::string failure;
  std::optional<sms::ReplyDate> date = std::nullopt;
};
using SentListing =
    std::function<ListingPage(const std::string& sender, std::int32_t index, std::int32_t count)>;

struct ReconcileOptions {
  // How well the service's clock must be known, from its Date header or the listed times of
  // batches the journal knows: the list must reach messages older than the batch (on the
  // service's clock) by more than this, and the batch's record lies within it.
  std::chrono::milliseconds tolerance = std::chrono::minutes(10);
  // A batch missing from the list is not-sent only when it is missing this many times...
  int tries = 3;
  // ...this far apart, for a service that lists a batch a moment after it takes it.
  std::chrono::milliseconds pause = std::chrono::seconds(3);
  std::int32_t pageSize = 100;
  int maxPages = 200;
};

struct Finding {
  BatchState state = BatchState::Unknown;
  std::optional<std::int32_t> batchId;  // accepted
  std::string detail;                   // why it is still unknown, or not-sent
};

// A record of the list that is the batch: one record with the receivers joined by commas,
// or one record per recipient. batchId is the joined record's id, or the least of theirs.
struct ListedBatch {
  std::int32_t batchId = 0;
  std::vector<std::int32_t> messageIds;
};

// The listed time, as the service layer reads it, on the same scale as a journal time.
UtcTime ListedUtc(const sms::LocalDateTime& listed);
// The same with the machine zone's offset read once, for a whole page of records.
UtcTime ListedUtc(const sms::LocalDateTime& listed, std::chrono::seconds zoneOffset);

// Looks for the batch among records already listed (any order); taken(id) says a message id
// belongs to another batch. serviceOffset: the service's clock less this machine's, so the
// batch is looked for at its time written as the service's clock showed it.
std::optional<ListedBatch> FindListedBatch(const JournalBatch& batch,
                                           const sms::ArrayOfMessageInfoRec& records,
                                           const std::function<bool(std::int32_t)>& taken,
                                           std::chrono::milliseconds tolerance,
                                           std::chrono::milliseconds serviceOffset = {});

// Asks the list about one row that is unknown (or sending, when its program died) and
// settles it as far as the list allows: accepted, not-sent, or still unknown. Not-sent only
// when the service's clock is known (ServiceClock.h) and the list reaches back past the batch
// on it; a record with the batch's text and recipients anywhere in what was read also leaves
// it unknown. A stop request ends the asking with the row still unknown.
Finding Reconcile(SendJournal& journal, std::int64_t row, const SentListing& listing,
                  const ReconcileOptions& options, std::stop_token stop = {});

// What settling the journal's open rows found, one entry per row looked at.
struct SettledRow {
  JournalBatch before;
  std::optional<Finding> finding;  // empty: left alone, for the reason in skipped
  std::string skipped;
};

// Every row still sending or unknown, oldest first, that went to this endpoint from this
// account: a sending row whose program still runs is in flight and left alone; any other
// sending row is a program that died mid-call, so it is unknown and asked about.
std::vector<SettledRow> SettleOpenBatches(SendJournal& journal, const std::string& endpoint,
                                          const std::string& userName, const SentListing& listing,
                                          const ReconcileOptions& options, std::stop_token stop = {});

}  // namespace smsdesk::sending
