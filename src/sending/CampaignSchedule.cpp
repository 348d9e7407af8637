/*
 * Turns typed times and send windows into values, and tells whether a campaign may send at a given
 * moment. Typed text first has its digits made ASCII, then is read left to right by helpers that
 * share one moving position. Moments are held in UTC while a window is held as minutes past local
 * midnight, so CheckDue converts the present moment to local time, judges it against the window,
 * and converts the next window edge back. Text that cannot be read and unknown zone names end in a
 * ScheduleError.
 */
#include "CampaignSchedule.h"

#include <date/tz.h>

#include <charconv>
#include <cstdio>

#include "SolarHijri.h"
#include "Utf8Digits.h"

namespace smsdesk::sending {

namespace {

using namespace std::chrono;

const date::time_zone* ZoneNamed(const std::string& zone) {
  try {
    return date::locate_zone(zone);
  } catch (const std::runtime_error&) {
    throw ScheduleError("there is no time zone named \"" + zone + "\" (such as Asia/Tehran or Europe/Berlin)");
  }
}

// Reads a whole number of exactly `width` digits at text[at], moving at past it.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t width) {
  if (at + width > text.size()) return std::nullopt;
  int value = 0;
  const char* first = text.data() + at;
  const auto [last, error] = std::from_chars(first, first + width, value);
  if (error != std::errc() || last != first + width) return std::nullopt;
  at += width;
  return value;
}

// Moves at only on a match, so a failed try can be followed by another at the same place, as Read
// does with "T" and then a space.
bool Take(std::string_view text, std::size_t& at, std::string_view what) {
  if (text.substr(at, what.size()) != what) return false;
  at += what.size();
  return true;
}

struct WrittenTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool solarHijri = false;
  std::optional<minutes> offset;  // Z, +03:30: the time is not local
};

std::optional<WrittenTime> Read(std::string_view text) {
  WrittenTime t;
  std::size_t at = 0;
  const auto year = Digits(text, at, 4);
  if (!year) return std::nullopt;
  t.year = *year;
  const char separator = at < text.size() ? text[at] : '\0';
  if (separator != '-' && separator != '/') return std::nullopt;
  // The calendar is told from the year alone: 1405 is below 1700 and is read as Solar Hijri, 2027
  // as Gregorian. The separator plays no part, so 1405-10-15 works too.
  t.solarHijri = t.year < 1700;
  ++at;
  const auto month = Digits(text, at, 2);
  if (!month || !Take(text, at, std::string(1, separator))) return std::nullopt;
  const auto day = Digits(text, at, 2);
  if (!day || !(Take(text, at, "T") || Take(text, at, " "))) return std::nullopt;
  const auto hour = Digits(text, at, 2);
  if (!hour || !Take(text, at, ":")) return std::nullopt;
  const auto minute = Digits(text, at, 2);
  if (!minute) return std::nullopt;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  if (Take(text, at, ":")) {
    const auto second = Digits(text, at, 2);
    if (!second) return std::nullopt;
    t.second = *second;
  }
  if (Take(text, at, "Z")) {
    t.offset = minutes(0);
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at++] == '-' ? -1 : 1;
    const auto hours = Digits(text, at, 2);
    // The result is ignored since the colon is optional: +03:30 and +0330 both give 3 * 60 + 30 =
    // 210 minutes.
    Take(text, at, ":");
    const auto mins = Digits(text, at, 2);
    if (!hours || !mins || *hours > 14 || *mins > 59) return std::nullopt;
    t.offset = minutes(sign * (*hours * 60 + *mins));
  }
  if (at != text.size() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

std::optional<sys_days> DayOf(const WrittenTime& t) {
  if (t.solarHijri) return FromSolarHijri({t.year, t.month, t.day});
  const year_month_day day{year(t.year), month(static_cast<unsigned>(t.month)), std::chrono::day(static_cast<unsigned>(t.day))};
  // Refuses days such as 2027-02-30, which sys_days would otherwise carry over into March.
  if (!day.ok()) return std::nullopt;
  return sys_days(day);
}

// A local time the zone skips (a spring-forward gap) is the moment the clocks jump; one it
// has twice (a fall-back hour) is the first of them.
UtcTime ToUtc(date::local_seconds local, const date::time_zone& zone) {
  return floor<milliseconds>(zone.to_sys(local, date::choose::earliest));
}

date::local_seconds ToLocal(UtcTime time, const date::time_zone& zone) {
  return floor<seconds>(zone.to_local(floor<seconds>(time)));
}

// Seconds are dropped, so 19:59:59 is minute 1199 and still within a window that ends at 20:00,
// minute 1200.
minutes MinuteOfDay(date::local_seconds local) { return floor<minutes>(local - floor<days>(local)); }

bool Inside(const SendWindow& window, minutes minute) {
  if (window.start < window.end) return window.start <= minute && minute < window.end;
  // For 22:00-06:00, 23:00 (1380 >= 1320) and 05:59 (359 < 360) are inside, and 06:00 is not.
  return minute >= window.start || minute < window.end;  // spans midnight
}

// The next local moment at `at` minutes past midnight, after `after`.
date::local_seconds NextAt(date::local_seconds after, minutes at) {
  const date::local_days today = floor<days>(after);
  date::local_seconds candidate = today + at;
  // Equality moves on a day too, so the result is later than `after`. An `at` of 24:00 needs no
  // special case: today + 1440 minutes is the coming midnight.
  if (candidate <= after) candidate += days(1);
  return candidate;
}

}  // namespace

void CheckTimeZone(const std::string& zone) { ZoneNamed(zone); }

// Tries the tz text first, then the system's own zone, then falls back to UTC. A leading colon,
// which POSIX allows in TZ, is dropped before the lookup.
std::string MachineTimeZone(const char* tz) {
  if (tz != nullptr && *tz != '\0') {
    const std::string name(tz[0] == ':' ? tz + 1 : tz);
    try {
      return date::locate_zone(name)->name();
    } catch (const std::runtime_error&) {
      // A POSIX rule such as "<+0430>-4:30" names no zone of the database.
    }
  }
  try {
    return date::current_zone()->name();
  } catch (const std::runtime_error&) {
    return "UTC";
  }
}

UtcTime ParseScheduleTime(std::string_view text, const std::string& zone) {
  const std::string ascii = WithAsciiDigits(text);
  const std::optional<WrittenTime> written = Read(ascii);
  if (!written) {
    throw ScheduleError("\"" + std::string(text) +
                        "\" is not a time: give it as 2027-01-05T09:00 (local time, or with an offset or Z) "
                        "or in the Solar Hijri calendar as 1405/10/15 09:00");
  }
  const std::optional<sys_days> day = DayOf(*written);
  if (!day) throw ScheduleError("\"" + std::string(text) + "\" is not a day of the calendar");
  const seconds clock = hours(written->hour) + minutes(written->minute) + seconds(written->second);
  // 09:00+03:30 becomes 05:30 UTC. The zone argument is not looked up on this path.
  if (written->offset) return floor<milliseconds>(*day + clock - *written->offset);
  // The day count is relabelled as a local day without shifting it; ToUtc then applies the zone's
  // offset.
  return ToUtc(date::local_days(day->time_since_epoch()) + clock, *ZoneNamed(zone));
}

SendWindow ParseSendWindow(std::string_view text) {
  const std::string ascii = WithAsciiDigits(text);
  const std::string_view t(ascii);
  std::size_t at = 0;
  const auto h1 = Digits(t, at, 2);
  const bool c1 = Take(t, at, ":");
  const auto m1 = Digits(t, at, 2);
  const bool dash = Take(t, at, "-");
  const auto h2 = Digits(t, at, 2);
  const bool c2 = Take(t, at, ":");
  const auto m2 = Digits(t, at, 2);
  // The pieces are read without stopping and judged once here, as a failed read leaves at within
  // the text. Hour 24 is let through for a window that ends at midnight; 24:30 passes here but
  // exceeds hours(24) below.
  if (!h1 || !m1 || !h2 || !m2 || !c1 || !c2 || !dash || at != t.size() || *h1 > 24 || *h2 > 24 || *m1 > 59 ||
      *m2 > 59) {
    throw ScheduleError("\"" + std::string(text) + "\" is not a send window: give it as HH:MM-HH:MM, such as 09:00-20:00");
  }
  const SendWindow window{hours(*h1) + minutes(*m1), hours(*h2) + minutes(*m2)};
  // Equal ends must be refused: Inside would take its midnight branch and find every minute
  // inside.
  if (window.start == window.end || window.start > hours(24) || window.end > hours(24)) {
    throw ScheduleError("the send window " + std::string(text) + " holds no time");
  }
  return window;
}

std::string SendWindowText(const SendWindow& window) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", static_cast<int>(window.start.count() / 60),
                static_cast<int>(window.start.count() % 60), static_cast<int>(window.end.count() / 60),
                static_cast<int>(window.end.count() % 60));
  return text;
}

std::string LocalTimeText(UtcTime time, const std::string& zone, bool solarHijri) {
  const date::local_seconds local = ToLocal(time, *ZoneNamed(zone));
  const date::local_days day = floor<days>(local);
  const minutes minute = MinuteOfDay(local);
  const int hour = static_cast<int>(minute.count() / 60);
  const int mins = static_cast<int>(minute.count() % 60);
  char text[40];
  const sys_days asSys(day.time_since_epoch());
  if (solarHijri) {
    // A day that ToSolarHijri has no date for falls through to the Gregorian form.
    if (const std::optional<SolarHijriDate> hijri = ToSolarHijri(asSys)) {
      std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", hijri->year, hijri->month, hijri->day, hour, mins);
      return text;
    }
  }
  const year_month_day ymd(asSys);
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hour, mins);
  return text;
}

// Expiry is judged first, so an expired campaign is not reported as waiting, and the expiry moment
// itself already counts as expired.
DueCheck CheckDue(const CampaignSchedule& schedule, UtcTime now) {
  if (schedule.expire && now >= *schedule.expire) return {Readiness::Expired, std::nullopt, std::nullopt};
  if (schedule.at && now < *schedule.at) {
    // Its window may still keep it waiting past its time: that is for the check then.
    return {Readiness::Waiting, schedule.at, std::nullopt};
  }
  DueCheck due{Readiness::Due, std::nullopt, schedule.expire};
  if (!schedule.window) return due;
  const date::time_zone& zone = *ZoneNamed(schedule.timeZone);
  const date::local_seconds local = ToLocal(now, zone);
  const SendWindow& window = *schedule.window;
  if (!Inside(window, MinuteOfDay(local))) {
    // With 09:00-20:00, 07:00 gives today's 09:00 and 21:00 gives tomorrow's. This moment may lie
    // past the expiry; a check made then answers Expired first.
    return {Readiness::OutsideWindow, ToUtc(NextAt(local, window.start), zone), std::nullopt};
  }
  const UtcTime end = ToUtc(NextAt(local, window.end), zone);
  // The earlier of the window's end and the expiry wins. Inside 22:00-06:00 at 23:00, the window's
  // end is tomorrow's 06:00.
  if (!due.until || end < *due.until) due.until = end;
  return due;
}

}  // namespace smsdesk::sending
