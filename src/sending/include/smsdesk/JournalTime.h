// The journal's times as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "SendJournal.h"

namespace smsdesk::sending {

UtcTime UtcNow();

// "2026-01-31T08:00:00.125Z".
std::string UtcText(UtcTime time);
std::optional<UtcTime> ParseUtcText(std::string_view text);

// The same moment as the service writes its own times: its wall clock, without a zone.
std::string ServiceClockText(UtcTime time);

}  // namespace smsdesk::sending
