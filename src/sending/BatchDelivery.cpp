#include "BatchDelivery.h"

#include <algorithm>

namespace smsdesk::sending {

namespace {

// A service that ignores the index would give full pages for ever.
constexpr int kMaxPages = 1000;

BatchCollection Failed(std::int32_t batchId, std::string detail) {
  return {false, std::move(detail), {batchId, -1, {}}};
}

}  // namespace

bool BatchDelivery::Final() const {
  if (code != 0) return !IsInterimBatchResult(code);
  return std::all_of(recipients.begin(), recipients.end(),
                     [](const RecipientDelivery& r) { return IsFinalState(r.state); });
}

DeliveryTotals BatchDelivery::Totals() const {
  DeliveryTotals totals;
  if (code != 0 && !IsInterimBatchResult(code)) {
    totals.closedBatches = 1;
  }
  for (const RecipientDelivery& recipient : recipients) totals.AddRecipient(recipient.state);
  return totals;
}

BatchCollection CollectBatchDelivery(const DeliveryPageFetch& fetch, std::int32_t batchId) {
  BatchCollection collection{true, {}, {batchId, 0, {}}};
  std::int64_t index = 1;
  for (int page = 0; page < kMaxPages; ++page) {
    if (index > INT32_MAX) break;
    DeliveryPageReply reply = fetch(batchId, static_cast<std::int32_t>(index), kDeliveryPageSize);
    if (!reply.answered) return Failed(batchId, std::move(reply.failureDetail));
    if (reply.code != 0) {
      // A later page that is refused leaves the report unread as a whole.
      collection.delivery = {batchId, reply.code, {}};
      return collection;
    }
    if (reply.numbers.size() != reply.states.size()) {
      return Failed(batchId, "the report of batch " + std::to_string(batchId) + " has " +
                                 std::to_string(reply.numbers.size()) + " numbers but " +
                                 std::to_string(reply.states.size()) + " states");
    }
    if (reply.numbers.empty()) return collection;
    for (std::size_t i = 0; i < reply.numbers.size(); ++i) {
      collection.delivery.recipients.push_back({std::move(reply.numbers[i]), reply.states[i]});
    }
    index += static_cast<std::int64_t>(reply.numbers.size());
  }
  return Failed(batchId, "the report of batch " + std::to_string(batchId) + " did not end after " +
                             std::to_string(kMaxPages) + " pages");
}

}  // namespace smsdesk::sending
