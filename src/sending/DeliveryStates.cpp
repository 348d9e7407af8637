#include "DeliveryStates.h"

#include "CodeTexts.h"

namespace smsdesk::sending {

namespace {

constexpr std::int32_t kSentToOperator = 0;
constexpr std::int32_t kDelivered = 1;
constexpr std::int32_t kAtOperator = 5;
constexpr std::int32_t kTooEarly = -5;
constexpr std::int32_t kInOperatorQueue = -4;

}  // namespace

bool IsFinalState(std::int32_t state) {
  return state != kSentToOperator && state != kAtOperator && state != kNoStateYet;
}

bool IsInterimBatchResult(std::int32_t code) {
  return code == kTooEarly || code == kInOperatorQueue;
}

DeliveryProgress ProgressOf(std::int32_t state) {
  if (!IsFinalState(state)) return DeliveryProgress::Pending;
  return state == kDelivered ? DeliveryProgress::Delivered : DeliveryProgress::NotDelivered;
}

std::string_view StateMeaning(std::int32_t state) {
  return state == kNoStateYet ? std::string_view() : sms::DeliveryStateText(state);
}

void DeliveryTotals::AddRecipient(std::int32_t state) {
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
