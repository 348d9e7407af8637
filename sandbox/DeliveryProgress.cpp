/*
 * Computes delivery reports on demand, storing nothing between calls. RecipientState takes the end
 * state that OutcomeOf reads from the number and holds it back until its milestone has passed.
 * ReportResult judges the batch by age and by the queue flag its caller passes in.
 */
#include "DeliveryProgress.h"

#include <optional>

namespace sandbox {
namespace {

// The state a recipient ends in, and whether it gets there before reaching the operator.
struct Outcome {
  DeliveryState finalState;
  bool failsAtOperator;
};

std::optional<DeliveryState> MagicFinalState(std::string_view recipient) {
  if (recipient.size() != kMagicNumberPrefix.size() + 2 || !recipient.starts_with(kMagicNumberPrefix)) {
    return std::nullopt;
  }
  const char tens = recipient[recipient.size() - 2];
  const char units = recipient[recipient.size() - 1];
  if (tens < '0' || tens > '9' || units < '0' || units > '9') return std::nullopt;
  const int code = (tens - '0') * 10 + (units - '0');
  // "09000000007" gives 7, BlockedByDestination. Codes 11 to 99 give nothing, so OutcomeOf falls
  // back to Delivered.
  if (code > static_cast<int>(DeliveryState::CanceledByOperator)) return std::nullopt;
  return static_cast<DeliveryState>(code);
}

Outcome OutcomeOf(std::string_view recipient) {
  const DeliveryState state = MagicFinalState(recipient).value_or(DeliveryState::Delivered);
  switch (state) {
    // These states show from 90 seconds on, without passing through ReachedOperator; the others
    // wait until 120.
    case DeliveryState::SentToOperator:
    case DeliveryState::OperatorError:
    case DeliveryState::NotReachedOperator:
    case DeliveryState::RejectedByOperator:
    case DeliveryState::CanceledByOperator:
      return {state, true};
    default:
      return {state, false};
  }
}

}  // namespace

bool HoldsBatchInQueue(std::string_view recipient) { return recipient == kQueueHoldNumber; }

DeliveryResult ReportResult(bool heldInQueue, std::chrono::system_clock::duration sinceSending) {
  if (sinceSending >= kReportPeriod) return DeliveryResult::ReportPeriodOver;
  if (sinceSending < kReportAvailableAfter) return DeliveryResult::TooEarly;
  // A held batch five minutes old is still InOperatorQueue; at exactly ten minutes it is Done.
  if (heldInQueue && sinceSending < kQueueHoldsUntil) return DeliveryResult::InOperatorQueue;
  return DeliveryResult::Done;
}

DeliveryState RecipientState(std::string_view recipient, std::chrono::system_clock::duration sinceSending) {
  const Outcome outcome = OutcomeOf(recipient);
  // Comes before the outcome, so even a number bound to fail looks merely sent at first.
  if (sinceSending < kReachesOperatorAfter) return DeliveryState::SentToOperator;
  if (outcome.failsAtOperator) return outcome.finalState;
  if (sinceSending < kReachesHandsetAfter) return DeliveryState::ReachedOperator;
  return outcome.finalState;
}

bool IsFinal(DeliveryState state) {
  // Numbers ending in 00 or 05 stay in one of these two states, so they never become final.
  return state != DeliveryState::SentToOperator && state != DeliveryState::ReachedOperator;
}

bool IsFailure(DeliveryState state) { return IsFinal(state) && state != DeliveryState::Delivered; }

}  // namespace sandbox
