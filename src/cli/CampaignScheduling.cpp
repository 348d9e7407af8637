#include "CampaignScheduling.h"

#include <cstdlib>

#include <smsdesk/JournalTime.h>

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

UtcTime TimeOption(const std::string& option, const std::string& text, const std::string& zone) {
  try {
    return ParseScheduleTime(text, zone);
  } catch (const ScheduleError& error) {
    throw UsageError(option + ": " + error.what());
  }
}

std::string Shown(UtcTime time, const std::string& zone) {
  return LocalTimeText(time, zone, SolarHijriShown()) + " " + zone;
}

}  // namespace

std::string TimeZoneOf(const CommandRun& run) {
  const std::string zone = run.settings.timeZone.empty() ? MachineTimeZone(std::getenv("TZ")) : run.settings.timeZone;
  try {
    CheckTimeZone(zone);
  } catch (const ScheduleError& error) {
    throw UsageError(std::string("the time-zone setting: ") + error.what());
  }
  return zone;
}

UtcTime NowOf(const CommandRun& run) {
  if (!run.settings.fixedNow) return UtcNow();
  return TimeOption("SMSDESK_NOW", *run.settings.fixedNow, TimeZoneOf(run));
}

bool SolarHijriShown() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return std::string_view(value).starts_with("fa");
  }
  return false;
}

CampaignSchedule ScheduleAsked(const CommandRun& run) {
  const CampaignArguments& c = run.arguments.campaign;
  CampaignSchedule schedule;
  if (!c.at && !c.window && !c.expire) return schedule;
  schedule.timeZone = TimeZoneOf(run);
  if (c.at) schedule.at = TimeOption("--at", *c.at, schedule.timeZone);
  if (c.expire) schedule.expire = TimeOption("--expire", *c.expire, schedule.timeZone);
  if (c.window) {
    try {
      schedule.window = ParseSendWindow(*c.window);
    } catch (const ScheduleError& error) {
      throw UsageError(std::string("--window: ") + error.what());
    }
  }
  if (schedule.expire && *schedule.expire <= schedule.at.value_or(NowOf(run))) {
    throw UsageError("--expire " + *c.expire + " is not after the time the campaign may start; nothing was stored");
  }
  return schedule;
}

std::vector<std::pair<std::string, std::string>> ScheduleFields(const CampaignSchedule& schedule,
                                                                const std::optional<UtcTime>& expired) {
  std::vector<std::pair<std::string, std::string>> fields;
  if (schedule.at) fields.emplace_back("scheduled for", Shown(*schedule.at, schedule.timeZone));
  if (schedule.window) fields.emplace_back("window", SendWindowText(*schedule.window) + " " + schedule.timeZone);
  if (expired) {
    fields.emplace_back("expired", Shown(*expired, schedule.timeZone) + ": what was unsent is given up");
  } else if (schedule.expire) {
    fields.emplace_back("expires", Shown(*schedule.expire, schedule.timeZone));
  }
  return fields;
}

json ScheduleJson(const CampaignSchedule& schedule, const std::optional<UtcTime>& expired) {
  const auto utc = [](const std::optional<UtcTime>& time) { return time ? json(UtcText(*time)) : json(nullptr); };
  return {{"scheduledFor", utc(schedule.at)},
          {"window", schedule.window ? json(SendWindowText(*schedule.window)) : json(nullptr)},
          {"timeZone", schedule.timeZone},
          {"expires", utc(schedule.expire)},
          {"expired", utc(expired)}};
}

std::optional<std::chrono::steady_clock::time_point> LastStartFor(const std::optional<UtcTime>& until, UtcTime now) {
  if (!until) return std::nullopt;
  return std::chrono::steady_clock::now() + (*until - now);
}

}  // namespace cli
