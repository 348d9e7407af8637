#include "Clock.h"

#include <gtest/gtest.h>

#include "ManualClock.h"

namespace sandbox {
namespace {

using namespace std::chrono;

TimePoint Utc(int y, unsigned m, unsigned d, int hour, int minute, int second, int millis) {
  return sys_days{year{y} / m / d} + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millis);
}

TEST(ScaledElapsed, RunsFasterByTheScale) {
  EXPECT_EQ(ScaledElapsed(seconds(2), 60), minutes(2));
  EXPECT_EQ(ScaledElapsed(seconds(3), 0.001), milliseconds(3));
}

TEST(ScaledElapsed, StopsAtTheClocksReachInsteadOfOverflowing) {
  // Three hours at a million times is 342 years; whole nanoseconds end after 292.
  EXPECT_EQ(ScaledElapsed(hours(3), 1e6), duration_cast<system_clock::duration>(kScaledClockReach));
  // A thousand years is past the 292-year limit before the scale is even applied.
  EXPECT_EQ(ScaledElapsed(hours(24 * 365 * 1000), 1e6), duration_cast<system_clock::duration>(kScaledClockReach));
}

TEST(ServiceDateTimeText, IsTheWallClockFourAndAHalfHoursAheadOfUtc) {
  EXPECT_EQ(ServiceDateTimeText(Utc(2016, 5, 30, 7, 4, 22, 123)), "2016-05-30T11:34:22.123");
}

TEST(ServiceDateTimeText, DropsTrailingZerosOfTheFraction) {
  // .120 loses one zero, while a fraction of zero disappears together with its point.
  EXPECT_EQ(ServiceDateTimeText(Utc(2016, 5, 30, 7, 4, 22, 120)), "2016-05-30T11:34:22.12");
  EXPECT_EQ(ServiceDateTimeText(Utc(2016, 5, 30, 7, 4, 22, 0)), "2016-05-30T11:34:22");
}

TEST(ServiceDateTimeText, CrossesMidnightIntoTheNextWallClockDay) {
  EXPECT_EQ(ServiceDateTimeText(Utc(2016, 12, 31, 20, 30, 0, 5)), "2017-01-01T01:00:00.005");
  // The service's day begins at 19:30 UTC: one millisecond earlier it is still 23:59:59.999 on the
  // 31st.
  EXPECT_EQ(ServiceDay(Utc(2016, 12, 31, 19, 29, 59, 999)), sys_days{year{2016} / 12 / 31});
  EXPECT_EQ(ServiceDay(Utc(2016, 12, 31, 19, 30, 0, 0)), sys_days{year{2017} / 1 / 1});
}

TEST(ScaledClock, RunsFasterThanRealTimeByItsScale) {
  const auto realStart = steady_clock::now();
  const ScaledClock fast(1000);
  const TimePoint start = fast.Now();
  // Wait, bounded, until the scaled clock has moved ten seconds.
  TimePoint now = start;
  // The count bounds the loop, so a clock that stands still fails the next assertion instead of
  // hanging. At scale 1000, ten seconds take about 10 ms.
  for (int i = 0; i < 100'000'000 && now - start < seconds(10); ++i) now = fast.Now();
  const auto realElapsed = steady_clock::now() - realStart;
  ASSERT_GE(now - start, seconds(10));
  // A factor of ten below the scale leaves room for a busy machine.
  EXPECT_GT(now - start, realElapsed * 100);
}

TEST(HttpDateText, IsTheImfFixdateOfTheMomentInGmt) {
  EXPECT_EQ(HttpDateText(Utc(1994, 11, 6, 8, 49, 37, 999)), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HttpDateText(Utc(2027, 1, 3, 19, 5, 9, 0)), "Sun, 03 Jan 2027 19:05:09 GMT");
  EXPECT_EQ(HttpDateText(Utc(2016, 2, 29, 23, 59, 59, 0)), "Mon, 29 Feb 2016 23:59:59 GMT");
}

// A fast clock runs what happens to batches, not the times the service writes: its wall clock
// keeps the real pace, and the offset, so a reply's Date and a listed time are a real moment.
TEST(ScaledClock, ItsWallClockKeepsTheRealPaceAndItsOffset) {
  for (const double scale : {1.0, 60.0}) {
    const ScaledClock clock(scale, minutes(-60));
    const TimePoint realStart = system_clock::now();
    const TimePoint serviceStart = clock.Now();
    EXPECT_LT(abs(clock.WallNow() - (realStart - minutes(60))), seconds(1)) << scale;
    EXPECT_LT(abs(serviceStart - (realStart - minutes(60))), seconds(1)) << scale;
    // A minute of the service's time later is a second later on its wall clock at scale 60.
    EXPECT_LT(abs(clock.WallTimeOf(serviceStart + minutes(1)) - (serviceStart + minutes(1) / scale)),
              milliseconds(50))
        << scale;
  }
}

}  // namespace
}  // namespace sandbox
