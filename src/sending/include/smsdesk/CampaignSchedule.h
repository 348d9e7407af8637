// When a campaign may send: not before its time, only inside its daily send window, and not
// once it has expired. Times are kept in UTC with the zone they were meant in, and every
// local hour is read in that zone, so a 09:00 send stays at 09:00 across a change of
// daylight-saving time.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SendJournal.h"

namespace smsdesk::sending {

// A time, window or zone that cannot be read. what() says what was expected.
class ScheduleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Local hours of every day; an end before the start spans midnight ("22:00-06:00").
struct SendWindow {
  std::chrono::minutes start{0};
  std::chrono::minutes end{0};

  friend bool operator==(const SendWindow&, const SendWindow&) = default;
};

struct CampaignSchedule {
  std::optional<UtcTime> at;  // not before
  std::optional<SendWindow> window;
  std::optional<UtcTime> expire;  // what is unsent by then is given up
  std::string timeZone;           // an IANA name, such as "Asia/Tehran"

  bool Empty() const { return !at && !window && !expire; }
};

// Throws ScheduleError for a name the system's time zone database does not hold.
void CheckTimeZone(const std::string& zone);

// The zone this machine runs in: TZ when it names one, else the system's, else "UTC".
std::string MachineTimeZone(const char* tz);

// TIME as a person writes it: ISO 8601 ("2027-01-05T09:00", local time in zone, or with an
// offset or Z), or a Solar Hijri date and time ("1405/10/15 09:00"); a year below 1700 is
// Solar Hijri either way. Persian and Arabic digits read as ASCII ones. Throws ScheduleError.
UtcTime ParseScheduleTime(std::string_view text, const std::string& zone);

// "HH:MM-HH:MM". Throws ScheduleError.
SendWindow ParseSendWindow(std::string_view text);
std::string SendWindowText(const SendWindow& window);

// "2027-01-05 09:00", or "1405/10/15 09:00" in the Solar Hijri calendar, in zone.
std::string LocalTimeText(UtcTime time, const std::string& zone, bool solarHijri);

enum class Readiness {
  Waiting,        // its time has not come
  Due,            // it may send now
  OutsideWindow,  // its time has come, but not the hours of its window
  Expired,        // what is unsent is given up
};

struct DueCheck {
  Readiness readiness = Readiness::Due;
  std::optional<UtcTime> next;   // Waiting, OutsideWindow: when it may start
  std::optional<UtcTime> until;  // Due: when it must stop starting batches (its window's end or its expiry)
};

DueCheck CheckDue(const CampaignSchedule& schedule, UtcTime now);

}  // namespace smsdesk::sending
