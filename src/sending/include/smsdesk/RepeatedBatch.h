// A batch about to go that the journal shows the service accepted a moment ago: the same
// account, sender, text and recipients. Most often that is a second press, not a second
// message; the window asks before sending it again and the command line warns. And one the
// journal still holds open (sending, or unknown): a retry by hand that might send it twice.
#pragma once

#include <chrono>
#include <optional>

#include "SendJournal.h"

namespace smsdesk::sending {

inline constexpr std::chrono::minutes kRepeatWindow{10};

// The newest accepted batch like draft (same endpoint, user, sender, text and recipients in
// the same order) written within `within` before now; nothing when there is none.
// Throws JournalError.
std::optional<JournalBatch> AcceptedRepeatOf(SendJournal& journal, const BatchDraft& draft,
                                             UtcTime now,
                                             std::chrono::minutes within = kRepeatWindow);

// The oldest batch like draft (flash too) that is still sending or unknown, whenever it was
// written. Throws JournalError.
std::optional<JournalBatch> OpenRepeatOf(SendJournal& journal, const BatchDraft& draft);

}  // namespace smsdesk::sending
