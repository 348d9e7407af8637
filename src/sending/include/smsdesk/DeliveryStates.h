// What a delivery state code says about a recipient: whether it may still change, and
// whether the message got there. The texts come from the service client's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include <smsdesk/Client.h>

namespace smsdesk::sending {

// A recipient's state as the service wrote it, past 32 bits too.
using DeliveryState = sms::DeliveryState;

// The state a recipient has when its batch has no report yet (the batch-level -5 and -4); no
// text the service writes reads as it.
inline constexpr DeliveryState kNoStateYet = std::numeric_limits<DeliveryState>::min();

enum class DeliveryProgress { Pending, Delivered, NotDelivered };

// The states the service defines, -1 to 10.
bool IsKnownState(DeliveryState state);

// 0 (sent to the operator) and 5 (at the operator) may still change; every other state the
// service defines is final. A state it does not define is never final, and kNoStateYet is
// pending too.
bool IsFinalState(DeliveryState state);

// A report the service cannot give yet, but will: too early (-5), in the operators' queue (-4).
bool IsInterimBatchResult(std::int32_t code);

DeliveryProgress ProgressOf(DeliveryState state);

// The service's text for a state it defines; "unknown state N" for any other; for
// kNoStateYet, empty.
std::string StateMeaning(DeliveryState state);

// Counts of recipients by state and by progress, and of the batches without a report.
struct DeliveryTotals {
  std::map<DeliveryState, std::size_t> perState;  // kNoStateYet not among them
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

  void AddRecipient(DeliveryState state);
  void AddWithoutReport();
  void AddNotSent();
  // Nothing counted here will change any more.
  bool AllFinal() const { return pending == 0 && pendingBatches == 0; }
  DeliveryTotals& operator+=(const DeliveryTotals& other);
  friend bool operator==(const DeliveryTotals&, const DeliveryTotals&) = default;
};

}  // namespace smsdesk::sending
