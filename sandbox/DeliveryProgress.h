// How a sent batch's delivery report changes with time. Deterministic: the report
// depends only on the recipients and the time since sending.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace sandbox {

// The codes the client shows for a delivery report and for each recipient's state.
enum class DeliveryResult : std::int32_t {
  Done = 0,
  UnknownBatch = -2,
  ReportPeriodOver = -3,
  InOperatorQueue = -4,
  TooEarly = -5,
};

enum class DeliveryState : std::int32_t {
  SentToOperator = 0,
  Delivered = 1,
  NotDelivered = 2,
  OperatorError = 3,
  UnknownError = 4,
  ReachedOperator = 5,
  NotReachedOperator = 6,
  BlockedByDestination = 7,
  Unknown = 8,
  RejectedByOperator = 9,
  CanceledByOperator = 10,
};

// The milestones of every batch, measured from the moment it was accepted.
inline constexpr std::chrono::seconds kReportAvailableAfter{60};
inline constexpr std::chrono::seconds kReachesOperatorAfter{90};
inline constexpr std::chrono::seconds kReachesHandsetAfter{120};
inline constexpr std::chrono::minutes kQueueHoldsUntil{10};
inline constexpr std::chrono::days kReportPeriod{7};

// Test numbers: "090000000" followed by two digits. Those ending in a state code (00 to
// 10) finish in that state; the two below change the batch instead of the state.
inline constexpr std::string_view kMagicNumberPrefix = "090000000";
inline constexpr std::string_view kAutoReplyNumber = "09000000099";  // answers what it receives
inline constexpr std::string_view kQueueHoldNumber = "09000000098";  // holds its batch in the queue

bool HoldsBatchInQueue(std::string_view recipient);

DeliveryResult ReportResult(bool heldInQueue, std::chrono::system_clock::duration sinceSending);

DeliveryState RecipientState(std::string_view recipient, std::chrono::system_clock::duration sinceSending);

// Whether the state will not change any more, and whether it ended in failure.
bool IsFinal(DeliveryState state);
bool IsFailure(DeliveryState state);

}  // namespace sandbox
