/*
 * Converts between calendar days and Solar Hijri dates by arithmetic. StartOf works out the March
 * day on which a year begins and whether the year is leap; both conversions count days from there.
 * Years outside 1 to 3177 give no result.
 */
#include "SolarHijri.h"

#include <array>

namespace smsdesk::sending {

namespace {

using namespace std::chrono;

// The years at which the leap-year pattern of the 33-year cycles breaks.
constexpr std::array<int, 20> kBreaks{-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                      1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

struct YearStart {
  bool leap = false;
  sys_days firstDay;  // 1 Farvardin
};

std::optional<YearStart> StartOf(int year) {
  if (year < 1 || year >= kBreaks.back()) return std::nullopt;
  const int gregorian = year + 621;
  int leapDays = -14;
  int previous = kBreaks.front();
  int jump = 0;
  for (std::size_t i = 1; i < kBreaks.size(); ++i) {
    jump = kBreaks[i] - previous;
    if (year < kBreaks[i]) break;
    leapDays += jump / 33 * 8 + jump % 33 / 4;
    previous = kBreaks[i];
  }
  // Years since the last break passed. For 1403 that break is 1210, so n is 193 and leapDays
  // reaches 341; 2024 also gives 341, so the year starts on 20 March.
  int n = year - previous;
  leapDays += n / 33 * 8 + (n % 33 + 3) / 4;
  if (jump % 33 == 4 && jump - n == 4) leapDays += 1;
  const int gregorianLeapDays = gregorian / 4 - (gregorian / 100 + 1) * 3 / 4 - 150;
  const int march = 20 + leapDays - gregorianLeapDays;
  // In the last five years before a break, n is shifted for the leap test alone; march must
  // already be worked out from the unshifted n.
  if (jump - n < 6) n = n - jump + (jump + 4) / 33 * 33;
  // Truncating remainders, as the rule was worked out: -1 is the fourth year of a cycle.
  int leap = ((n + 1) % 33 - 1) % 4;
  if (leap == -1) leap = 4;
  return YearStart{leap == 0, sys_days(std::chrono::year(gregorian) / March / march)};
}

int DaysIn(int month, bool leap) {
  if (month <= 6) return 31;
  if (month <= 11) return 30;
  return leap ? 30 : 29;
}

}  // namespace

bool IsSolarHijriLeapYear(int year) {
  const auto start = StartOf(year);
  return start && start->leap;
}

std::optional<sys_days> FromSolarHijri(const SolarHijriDate& date) {
  const auto start = StartOf(date.year);
  // The start is tested first because the month's length depends on its leap flag: day 30 of month
  // 12 passes in leap years alone.
  if (!start || date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysIn(date.month, start->leap)) {
    return std::nullopt;
  }
  const int before = date.month <= 7 ? (date.month - 1) * 31 : 186 + (date.month - 7) * 30;
  return start->firstDay + days(before + date.day - 1);
}

std::optional<SolarHijriDate> ToSolarHijri(sys_days day) {
  const int gregorian = static_cast<int>(year_month_day(day).year());
  int year = gregorian - 621;
  auto start = StartOf(year);
  // 1 January 2024 is first tried as 1403, which starts in March, so it falls back to 1402. Days
  // before year 1 fall back to year 0 and give nothing.
  if (start && day < start->firstDay) start = StartOf(--year);
  if (!start) return std::nullopt;
  int dayOfYear = static_cast<int>((day - start->firstDay).count());
  for (int month = 1; month <= 12; ++month) {
    // dayOfYear counts from 0. For 1 January 2024 it is 286; nine months take off 276, leaving 10,
    // which is day 11 of month 10.
    if (dayOfYear < DaysIn(month, start->leap)) return SolarHijriDate{year, month, dayOfYear + 1};
    dayOfYear -= DaysIn(month, start->leap);
  }
  return std::nullopt;
}

}  // namespace smsdesk::sending
