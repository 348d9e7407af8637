// When a scheduled campaign may send, read in the zone it was meant in: times as people write
// them (ISO 8601, Solar Hijri, Persian digits), send windows that span midnight, a 09:00 send
// on both sides of a daylight-saving change, and the Solar Hijri calendar's leap years.
#include <gtest/gtest.h>

#include "CampaignSchedule.h"
#include "JournalTime.h"
#include "SolarHijri.h"

namespace {

using namespace smsdesk::sending;
using namespace std::chrono;

UtcTime Utc(int y, unsigned m, unsigned d, int h, int min) {
  return UtcTime(sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min));
}

struct CalendarCase {
  const char* name;
  friend void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }
  SolarHijriDate hijri;
  year_month_day gregorian;
};

class SolarHijriDays : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(SolarHijriDays, ConvertBothWays) {
  const auto& c = GetParam();
  ASSERT_EQ(FromSolarHijri(c.hijri), sys_days(c.gregorian));
  EXPECT_EQ(ToSolarHijri(sys_days(c.gregorian)), c.hijri);
}

INSTANTIATE_TEST_SUITE_P(
    , SolarHijriDays,
    ::testing::Values(CalendarCase{"NewYear1354", {1354, 1, 1}, 1975y / March / 21},
                      CalendarCase{"Dey15_1405", {1405, 10, 15}, 2027y / January / 5},
                      CalendarCase{"LastDayOfLeap1399", {1399, 12, 30}, 2021y / March / 20},
                      CalendarCase{"LastDayOfLeap1403", {1403, 12, 30}, 2025y / March / 20},
                      CalendarCase{"NewYear1404", {1404, 1, 1}, 2025y / March / 21},
                      CalendarCase{"LastDayOfCommon1404", {1404, 12, 29}, 2026y / March / 20},
                      CalendarCase{"LeapAfterFiveYears1408", {1408, 12, 30}, 2030y / March / 20},
                      CalendarCase{"MehrFirst", {1405, 7, 1}, 2026y / September / 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolarHijri, LeapYearsAreThoseOfTheCalendarAndEsfand30ExistsOnlyInThem) {
  for (const int leap : {1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403, 1408, 1412}) {
    EXPECT_TRUE(IsSolarHijriLeapYear(leap)) << leap;
    EXPECT_TRUE(FromSolarHijri({leap, 12, 30}).has_value()) << leap;
  }
  for (const int common : {1400, 1401, 1402, 1404, 1405, 1406, 1407}) {
    EXPECT_FALSE(IsSolarHijriLeapYear(common)) << common;
    EXPECT_FALSE(FromSolarHijri({common, 12, 30}).has_value()) << common;
  }
  EXPECT_FALSE(FromSolarHijri({1405, 13, 1}).has_value());
  EXPECT_FALSE(FromSolarHijri({1405, 7, 31}).has_value());
}

struct TimeCase {
  const char* name;
  friend void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name; }
  const char* text;
  const char* zone;
  UtcTime utc;
};

class WrittenTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(WrittenTimes, AreReadInTheirZone) {
  EXPECT_EQ(UtcText(ParseScheduleTime(GetParam().text, GetParam().zone)), UtcText(GetParam().utc));
}

INSTANTIATE_TEST_SUITE_P(
    , WrittenTimes,
    ::testing::Values(TimeCase{"LocalInTehran", "2027-01-05T09:00", "Asia/Tehran", Utc(2027, 1, 5, 5, 30)},
                      TimeCase{"SpaceForT", "2027-01-05 09:00:30", "Asia/Tehran",
                               Utc(2027, 1, 5, 5, 30) + seconds(30)},
                      TimeCase{"Zulu", "2027-01-05T09:00Z", "Asia/Tehran", Utc(2027, 1, 5, 9, 0)},
                      TimeCase{"Offset", "2027-01-05T09:00+03:30", "Europe/Berlin", Utc(2027, 1, 5, 5, 30)},
                      TimeCase{"SolarHijri", "1405/10/15 09:00", "Asia/Tehran", Utc(2027, 1, 5, 5, 30)},
                      TimeCase{"PersianDigits", "۱۴۰۵/۱۰/۱۵ ۰۹:۰۰", "Asia/Tehran", Utc(2027, 1, 5, 5, 30)},
                      TimeCase{"SolarHijriWithDashes", "1405-10-15T09:00", "Asia/Tehran", Utc(2027, 1, 5, 5, 30)},
                      TimeCase{"BerlinWinter", "2027-03-27T09:00", "Europe/Berlin", Utc(2027, 3, 27, 8, 0)},
                      TimeCase{"BerlinSummer", "2027-03-28T09:00", "Europe/Berlin", Utc(2027, 3, 28, 7, 0)},
                      // 02:30 does not happen in Berlin that night: the moment the clocks jump.
                      TimeCase{"SkippedHour", "2027-03-28T02:30", "Europe/Berlin", Utc(2027, 3, 28, 1, 0)},
                      // 02:30 happens twice in October: the first.
                      TimeCase{"RepeatedHour", "2027-10-31T02:30", "Europe/Berlin", Utc(2027, 10, 31, 0, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleTimes, WhatIsNotATimeIsRefusedSayingHowToWriteOne) {
  for (const char* text : {"tomorrow 9", "2027-01-05", "2027-02-30T09:00", "1404/12/30 09:00", "2027-01-05T25:00",
                           "2027-01-05T09:00+15:00", "2027-01-05T09:00 "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseScheduleTime(text, "Asia/Tehran"), ScheduleError);
  }
  try {
    ParseScheduleTime("9am", "Asia/Tehran");
    FAIL();
  } catch (const ScheduleError& error) {
    EXPECT_NE(std::string(error.what()).find("1405/10/15 09:00"), std::string::npos) << error.what();
  }
  EXPECT_THROW(ParseScheduleTime("2027-01-05T09:00", "Mars/Olympus"), ScheduleError);
}

TEST(ScheduleTimes, AreShownBackInTheirZoneAndCalendar) {
  const UtcTime nine = ParseScheduleTime("2027-01-05T09:00", "Asia/Tehran");
  EXPECT_EQ(LocalTimeText(nine, "Asia/Tehran", false), "2027-01-05 09:00");
  EXPECT_EQ(LocalTimeText(nine, "Asia/Tehran", true), "1405/10/15 09:00");
  EXPECT_EQ(LocalTimeText(nine, "Europe/Berlin", false), "2027-01-05 06:30");
}

TEST(SendWindows, AreReadAndWrittenAsHoursOfTheDay) {
  EXPECT_EQ(ParseSendWindow("09:00-20:30"), (SendWindow{hours(9), hours(20) + minutes(30)}));
  EXPECT_EQ(ParseSendWindow("۲۲:۰۰-۰۶:۰۰"), (SendWindow{hours(22), hours(6)}));
  EXPECT_EQ(SendWindowText({hours(22), hours(6)}), "22:00-06:00");
  for (const char* text : {"9-20", "09:00-09:00", "09:00–20:00", "25:00-06:00", "09:00-20:00 "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseSendWindow(text), ScheduleError);
  }
}

struct DueCase {
  const char* name;
  friend void PrintTo(const DueCase& c, std::ostream* out) { *out << c.name; }
  const char* at;      // or ""
  const char* window;  // or ""
  const char* expire;  // or ""
  const char* now;     // in the zone
  Readiness readiness;
  const char* next;   // "": none
  const char* until;  // "": none
};

class DueCases : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueCases, FollowTimeWindowAndExpiry) {
  const DueCase& c = GetParam();
  const std::string zone = "Asia/Tehran";
  CampaignSchedule schedule;
  schedule.timeZone = zone;
  if (*c.at) schedule.at = ParseScheduleTime(c.at, zone);
  if (*c.window) schedule.window = ParseSendWindow(c.window);
  if (*c.expire) schedule.expire = ParseScheduleTime(c.expire, zone);
  const DueCheck due = CheckDue(schedule, ParseScheduleTime(c.now, zone));
  EXPECT_EQ(due.readiness, c.readiness);
  const auto shown = [&](const std::optional<UtcTime>& t) { return t ? LocalTimeText(*t, zone, false) : ""; };
  EXPECT_EQ(shown(due.next), c.next);
  EXPECT_EQ(shown(due.until), c.until);
}

INSTANTIATE_TEST_SUITE_P(
    , DueCases,
    ::testing::Values(
        DueCase{"NothingSetIsDueNow", "", "", "", "2027-01-05T03:00", Readiness::Due, "", ""},
        DueCase{"BeforeItsTime", "2027-01-05T09:00", "", "", "2027-01-05T08:59", Readiness::Waiting,
                "2027-01-05 09:00", ""},
        DueCase{"AtItsTime", "2027-01-05T09:00", "", "", "2027-01-05T09:00", Readiness::Due, "", ""},
        // The machine was off at nine: it goes at the next look.
        DueCase{"LongAfterItsTime", "2027-01-05T09:00", "", "", "2027-01-07T14:00", Readiness::Due, "", ""},
        DueCase{"InsideTheWindowUntilItsEnd", "", "09:00-20:00", "", "2027-01-05T10:00", Readiness::Due, "",
                "2027-01-05 20:00"},
        DueCase{"AfterTheWindowWaitsForTomorrow", "", "09:00-20:00", "", "2027-01-05T20:00",
                Readiness::OutsideWindow, "2027-01-06 09:00", ""},
        DueCase{"BeforeTheWindowWaitsForToday", "", "09:00-20:00", "", "2027-01-05T06:00", Readiness::OutsideWindow,
                "2027-01-05 09:00", ""},
        DueCase{"OverMidnightLateEvening", "", "22:00-06:00", "", "2027-01-05T23:30", Readiness::Due, "",
                "2027-01-06 06:00"},
        DueCase{"OverMidnightSmallHours", "", "22:00-06:00", "", "2027-01-06T05:59", Readiness::Due, "",
                "2027-01-06 06:00"},
        DueCase{"OverMidnightDaytime", "", "22:00-06:00", "", "2027-01-06T12:00", Readiness::OutsideWindow,
                "2027-01-06 22:00", ""},
        DueCase{"ExpiryCutsTheWindowShort", "", "09:00-20:00", "2027-01-05T12:00", "2027-01-05T10:00",
                Readiness::Due, "", "2027-01-05 12:00"},
        DueCase{"Expired", "2027-01-05T09:00", "", "2027-01-05T12:00", "2027-01-05T12:00", Readiness::Expired, "",
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A 09:00-17:00 window in Berlin is 08:00-16:00 UTC in winter and 07:00-15:00 in summer.
TEST(Due, AWindowKeepsItsLocalHoursAcrossADaylightSavingChange) {
  CampaignSchedule schedule;
  schedule.timeZone = "Europe/Berlin";
  schedule.window = ParseSendWindow("09:00-17:00");
  const DueCheck saturday = CheckDue(schedule, Utc(2027, 3, 27, 17, 0));
  EXPECT_EQ(saturday.readiness, Readiness::OutsideWindow);
  EXPECT_EQ(UtcText(*saturday.next), UtcText(Utc(2027, 3, 28, 7, 0)));
  const DueCheck sunday = CheckDue(schedule, Utc(2027, 3, 28, 7, 0));
  EXPECT_EQ(sunday.readiness, Readiness::Due);
  EXPECT_EQ(UtcText(*sunday.until), UtcText(Utc(2027, 3, 28, 15, 0)));
  EXPECT_EQ(CheckDue(schedule, Utc(2027, 3, 27, 7, 30)).readiness, Readiness::OutsideWindow);
}

}  // namespace
