// The Solar Hijri (Iranian) calendar, as Iran keeps it: a year's first day is the day of the
// March equinox in Tehran. Years 1 to 3177 follow the known leap years of that rule (the
// 33-year cycles with their breaks, as Borkowski worked them out); outside them nothing is
// converted.
#pragma once

#include <chrono>
#include <optional>

namespace smsdesk::sending {

struct SolarHijriDate {
  int year = 0;
  int month = 0;  // 1 Farvardin .. 12 Esfand
  int day = 0;

  friend bool operator==(const SolarHijriDate&, const SolarHijriDate&) = default;
};

bool IsSolarHijriLeapYear(int year);  // Esfand has 30 days

// Nothing for a date that is not in the calendar (Esfand 30 of a common year, month 13).
std::optional<std::chrono::sys_days> FromSolarHijri(const SolarHijriDate& date);
std::optional<SolarHijriDate> ToSolarHijri(std::chrono::sys_days day);

}  // namespace smsdesk::sending
