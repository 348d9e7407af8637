/*
 * Turns real time into the service's time and writes it as text. A ScaledClock pairs one system
 * time with one steady time at construction; Now() scales the steady time passed since, and
 * WallTimeOf() divides the scale out again from the same starting point. The text and day
 * functions keep no state and take UTC, to which ServiceDateTimeText and ServiceDay add the
 * service's offset before splitting it.
 */
#include "Clock.h"

#include <algorithm>
#include <cstdio>

namespace sandbox {

ScaledClock::ScaledClock(double scale, std::chrono::system_clock::duration offset)
    : scale_(scale),
      startedAt_(std::chrono::system_clock::now() + offset),
      steadyStart_(std::chrono::steady_clock::now()) {}

std::chrono::system_clock::duration ScaledElapsed(std::chrono::duration<double> real, double scale) {
  // Capped in floating point, before the conversion to whole ticks could overflow.
  const std::chrono::duration<double> reach = kScaledClockReach;
  // At a scale of 1000000 a real hour would come to 3.6e9 seconds, about 114 years, so it is held
  // at 100.
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::min(real * scale, reach));
}

TimePoint ScaledClock::Now() const {
  // Measured on the steady clock so that a change of the system time cannot run it backwards.
  return startedAt_ + ScaledElapsed(std::chrono::steady_clock::now() - steadyStart_, scale_);
}

// At a scale of 60, a service time 120 seconds after the start maps to 2 seconds after it. The
// scale must not be zero.
TimePoint ScaledClock::WallTimeOf(TimePoint serviceTime) const {
  const std::chrono::duration<double> scaled = serviceTime - startedAt_;
  return startedAt_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(scaled / scale_);
}

std::string HttpDateText(TimePoint utc) {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto moment = floor<seconds>(utc);
  const auto day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02ld:%02ld:%02lld GMT",
                kDays[weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

std::string ServiceDateTimeText(TimePoint utc) {
  using namespace std::chrono;
  // Shifting first moves the date too: 20:00 UTC is written as 00:30 of the next day.
  const auto wall = time_point_cast<milliseconds>(utc + kServiceUtcOffset);
  const auto day = floor<days>(wall);
  const year_month_day date{day};
  const hh_mm_ss time{wall - day};

  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  std::string result = text;

  long long millis = time.subseconds().count();
  if (millis != 0) {
    std::snprintf(text, sizeof text, ".%03lld", millis);
    // 120 ms gives .120, then .12; the check for zero above ensures that some other digit stops
    // the loop.
    std::string fraction = text;
    while (fraction.back() == '0') fraction.pop_back();
    result += fraction;
  }
  return result;
}

// A new day starts at 19:30 UTC.
std::chrono::sys_days ServiceDay(TimePoint utc) {
  return std::chrono::floor<std::chrono::days>(utc + kServiceUtcOffset);
}

}  // namespace sandbox
