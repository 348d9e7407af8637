// What the campaign actions of smsdesk-cli make of a campaign's schedule: the zone its times
// are meant in, the options of campaign new that set it, the fields status and list show,
// and whether a run may send now.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/CampaignStore.h>

#include "Commands.h"

namespace cli {

// The settings' time-zone, else this machine's. Throws UsageError for a zone that is not there.
std::string TimeZoneOf(const CommandRun& run);

// SMSDESK_NOW when a test fixes it, else this machine's clock.
smsdesk::sending::UtcTime NowOf(const CommandRun& run);

// Times shown in the Solar Hijri calendar under a Persian locale.
bool SolarHijriShown();

// campaign new's --at, --window and --expire. Throws UsageError naming the option.
smsdesk::sending::CampaignSchedule ScheduleAsked(const CommandRun& run);

// "scheduled for", "window", "expires" / "expired" of a campaign that has a schedule.
std::vector<std::pair<std::string, std::string>> ScheduleFields(const smsdesk::sending::CampaignSchedule& schedule,
                                                                const std::optional<smsdesk::sending::UtcTime>& expired);
nlohmann::json ScheduleJson(const smsdesk::sending::CampaignSchedule& schedule,
                            const std::optional<smsdesk::sending::UtcTime>& expired);

// The run's last start, on the steady clock, for a campaign due until `until`.
std::optional<std::chrono::steady_clock::time_point> LastStartFor(const std::optional<smsdesk::sending::UtcTime>& until,
                                                                  smsdesk::sending::UtcTime now);

}  // namespace cli
