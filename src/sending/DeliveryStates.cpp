#include "DeliveryStates.h"

#include "CodeTexts.h"

namespace smsdesk::sending {

namespace {

constexpr std::int32_t kSentToOperator = 0;
constexpr std::int32_t kDelivered = 1;
constexpr std::int32_t kAtOperator = 5;
constexpr std::int32_t kTooEarly = -5;
constexpr std::int32_t kInOperatorQueue = -4;
// The delivery states the service defines (the window's table of them).
constexpr DeliveryState kFirstKnownState = -1;
constexpr DeliveryState kLastKnownState = 10;

}  // namespace

bool IsKnownState(DeliveryState state) { return state >= kFirstKnownState && state <= kLastKnownState; }

bool IsFinalState(DeliveryState state) {
  return IsKnownState(state) && state != kSentToOperator && state != kAtOperator;
}

bool IsInterimBatchResult(std::int32_t code) {
  return code == kTooEarly || code == kInOperatorQueue;
}

DeliveryProgress ProgressOf(DeliveryState state) {
  if (!IsFinalState(state)) return DeliveryProgress::Pending;
  return state == kDelivered ? DeliveryProgress::Delivered : DeliveryProgress::NotDelivered;
}

std::string StateMeaning(DeliveryState state) {
  if (state == kNoStateYet) return {};
  if (!IsKnownState(state)) return "unknown state " + std::to_string(state);
  return std::string(sms::DeliveryStateText(static_cast<std::int32_t>(state)));
}

void DeliveryTotals::AddRecipient(DeliveryState state) {
  ++recipients;
  if (state != kNoStateYet) ++perState[state];
  switch (ProgressOf(state)) {
    case DeliveryProgress::Pending: ++pending; break;
    case DeliveryProgress::Delivered: ++delivered; break;
    case DeliveryProgress::NotDelivered: ++notDelivered; break;
  }
}

void DeliveryTotals::AddWithoutReport() {
  ++recipients;
  ++withoutReport;
}

void DeliveryTotals::AddNotSent() {
  ++recipients;
  ++notSent;
}

DeliveryTotals& DeliveryTotals::operator+=(const DeliveryTotals& other) {
  for (const auto& [state, count] : other.perState) perState[state] += count;
  recipients += other.recipients;
  delivered += other.delivered;
  notDelivered += other.notDelivered;
  pending += other.pending;
  withoutReport += other.withoutReport;
  notSent += other.notSent;
  unknownBatches += other.unknownBatches;
  closedBatches += other.closedBatches;
  pendingBatches += other.pendingBatches;
  return *this;
}

}  // namespace smsdesk::sending
