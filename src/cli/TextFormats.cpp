/*
 * Makes the text of numbers, dates and table cells. Number formatting and escaping are passed on
 * to shared helpers, while the date and the column width are worked out here.
 */
#include "TextFormats.h"

#include <cstdio>
#include <ctime>

#include "ArgumentText.h"
#include "GeneralNumberText.h"
#include "Utf8Text.h"

namespace cli {

std::string DecimalText(double value) { return sms::GeneralNumberText(value); }

std::string IsoDateTime(sms::LocalDateTime value, bool withMilliseconds) {
  using namespace std::chrono;
  // floor rounds towards the earlier day, so the time of day is never negative, even before 1970.
  const local_days day = floor<days>(value);
  const year_month_day date{day};
  const hh_mm_ss time{floor<milliseconds>(value - day)};

  // mktime reads the wall-clock time in the machine's zone and gives its offset.
  std::tm wall{};
  // tm counts years from 1900 and months from 0: May 2016 is 116 and 4.
  wall.tm_year = static_cast<int>(date.year()) - 1900;
  wall.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  wall.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  wall.tm_hour = static_cast<int>(time.hours().count());
  wall.tm_min = static_cast<int>(time.minutes().count());
  wall.tm_sec = static_cast<int>(time.seconds().count());
  // A negative value lets mktime decide whether daylight saving time applies.
  wall.tm_isdst = -1;
  const std::time_t instant = std::mktime(&wall);
  std::tm zoned{};
  // Stays 0, printed as +00:00, when no instant can be found.
  long offsetMinutes = 0;
  if (instant != static_cast<std::time_t>(-1) && localtime_r(&instant, &zoned) != nullptr) {
    offsetMinutes = zoned.tm_gmtoff / 60;
  }
  // The sign is split off because / and % would both give negative parts: -210 becomes '-', then
  // 210 gives 03:30.
  const char sign = offsetMinutes < 0 ? '-' : '+';
  const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;

  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                wall.tm_hour, wall.tm_min, wall.tm_sec);
  std::string text = buffer;
  if (withMilliseconds) {
    std::snprintf(buffer, sizeof buffer, ".%03d", static_cast<int>(time.subseconds().count()));
    text += buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", sign, absolute / 60, absolute % 60);
  return text + buffer;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  // Counts code points, not bytes: "e" followed by U+0301 is three bytes and two code points, but
  // one column.
  for (const char32_t c : sms::DecodeUtf8(utf8)) {
    const bool zeroWidth = (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) ||
                           c == 0x0670 || (c >= 0x200B && c <= 0x200F);
    if (!zeroWidth) ++width;
  }
  return width;
}

std::string OneLine(std::string_view text) { return Escaped(text); }

}  // namespace cli
