/*
 * Catches a send reply whose batch id already belongs to another journal row, and words the
 * finding. CollidingBatchId writes the sentence and IsHeldBatchIdDetail knows it again by its
 * fixed middle part.
 */
#include "BatchIdCheck.h"

namespace smsdesk::sending {

namespace {

// Used for writing and for recognising: after a change, details written with the old words are no
// longer recognised.
constexpr std::string_view kAlreadyGiven = " was already given to journal row ";

}  // namespace

std::string HeldBatchIdDetail(std::int32_t batchId, std::int64_t holder) {
  return "batch id " + std::to_string(batchId) + std::string(kAlreadyGiven) + std::to_string(holder) +
         ", so it is not the service's answer for this batch";
}

bool IsHeldBatchIdDetail(std::string_view detail) { return detail.find(kAlreadyGiven) != std::string_view::npos; }

std::optional<std::string> CollidingBatchId(SendJournal& journal, std::int64_t row,
                                            const sms::Outcome<sms::SendResult>& outcome) {
  // Only an accepted reply has an id worth comparing; failures and refusals pass as no collision.
  if (!outcome || outcome.value().code != 0) return std::nullopt;
  const std::int32_t batchId = outcome.value().batchId;
  if (const auto holder = journal.HolderOfBatchId(row, batchId)) return HeldBatchIdDetail(batchId, *holder);
  return std::nullopt;
}

}  // namespace smsdesk::sending
