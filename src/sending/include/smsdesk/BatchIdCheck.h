// A batch id the journal already holds for another accepted batch of the same account and
// service cannot be this batch's: such an answer is not the service's, and the batch is a
// maybe, to be settled from the service's list of sent messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <smsdesk/Client.h>

#include "SendJournal.h"

namespace smsdesk::sending {

// The one line a batch keeps (and the output shows) when its id was already given.
std::string HeldBatchIdDetail(std::int32_t batchId, std::int64_t holder);

// Whether a row's detail is that line: the service answered that it took the batch, so its
// list never makes it "not sent".
bool IsHeldBatchIdDetail(std::string_view detail);

// For an accepted outcome whose batch id another accepted row of the row's account and
// service holds: that line. Empty for any other outcome. MarkAccepted makes the same check
// in its own transaction (AcceptOutcome::IdHeld), which is the one that counts when two
// programs race; this one lets a caller decide before it writes.
std::optional<std::string> CollidingBatchId(SendJournal& journal, std::int64_t row,
                                            const sms::Outcome<sms::SendResult>& outcome);

}  // namespace smsdesk::sending
