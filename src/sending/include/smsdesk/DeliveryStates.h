// What a delivery state code says about a recipient: whether it may still change, and
// whether the message got there. The texts come from the service client's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

namespace smsdesk::sending {

// The state a recipient has when its batch has no report yet (the batch-level -5 and -4).
inline constexpr std::int32_t kNoStateYet = INT32_MIN;

enum class DeliveryProgress { Pending, Delivered, NotDelivered };

// 0 (sent to the operator) and 5 (at the operator) may still change; every other state is
// final. kNoStateYet is pending too.
bool IsFinalState(std::int32_t state);

// A report the service cannot give yet, but will: too early (-5), in the operators' queue (-4).
bool IsInterimBatchResult(std::int32_t code);

DeliveryProgress ProgressOf(std::int32_t state);

// The service's text for a state; for kNoStateYet, empty.
std::string_view StateMeaning(std::int32_t state);

// Counts of recipients by state and by progress, and of the batches without a report.
struct DeliveryTotals {
  std::map<std::int32_t, std::size_t> perState;  // kNoStateYet not among them
  std::size_t recipients = 0;
  std::size_t delivered = 0;
  std::size_t notDelivered = 0;
  std::size_t pending = 0;
  // Recipients of a batch that will never give a report: not counted in the three above.
  std::size_t withoutReport = 0;
  // Recipients of a campaign's batch that was not sent (yet), or was refused.
  std::size_t notSent = 0;
  // The service gives no report of them: it knows no such batch (-2), the report period is
  // over (-3), or another result.
  std::size_t closedBatches = 0;
  // Sent without a reply, so there is no batch id to ask about.
  std::size_t unknownBatches = 0;
  // Their report is not to be had yet: too early (-5), in the operators' queue (-4), or the
  // call that sends the batch is still running in some program.
  std::size_t pendingBatches = 0;

  void AddRecipient(std::int32_t state);
  void AddWithoutReport();
  void AddNotSent();
  // Nothing counted here will change any more.
  bool AllFinal() const { return pending == 0 && pendingBatches == 0; }
  DeliveryTotals& operator+=(const DeliveryTotals& other);
  friend bool operator==(const DeliveryTotals&, const DeliveryTotals&) = default;
};

}  // namespace smsdesk::sending
