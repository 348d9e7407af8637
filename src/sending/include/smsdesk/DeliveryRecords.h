// The latest delivery report of each accepted batch, kept in the send journal beside the
// batch's row: the report's result, whether it is final, and each recipient's state and the
// time it was seen. Keeping a report never touches a batch's send state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BatchDelivery.h"
#include "SendJournal.h"

namespace smsdesk::sending {

struct RecordedRecipient {
  std::int64_t position = 0;  // the recipient's place in its batch, from 0
  std::string number;
  DeliveryState state = kNoStateYet;
  std::optional<UtcTime> seenUtc;
};

struct RecordedDelivery {
  std::optional<std::int32_t> code;  // none: never asked
  bool final = false;                // a final report is not asked for again
  std::optional<UtcTime> checkedUtc;
  std::vector<RecordedRecipient> recipients;  // every recipient of the batch, in its order
};

// Stores what report says of the batch of journal row `row`, in one transaction. A number
// the report gives that the batch does not hold is left out. Throws JournalError.
void RecordDelivery(SendJournal& journal, std::int64_t row, const BatchDelivery& report, UtcTime seen);
// Several batches' reports, by journal row, in one transaction and one wait for the disk.
void RecordDeliveries(SendJournal& journal, const std::vector<std::pair<std::int64_t, BatchDelivery>>& reports,
                      UtcTime seen);

// Whether the report last stored for the batch of `row` is final. Throws JournalError.
bool IsReportFinal(SendJournal& journal, std::int64_t row);

// What was last stored for the batch of `row`. Throws JournalError.
RecordedDelivery RecordedDeliveryOf(SendJournal& journal, std::int64_t row);

}  // namespace smsdesk::sending
