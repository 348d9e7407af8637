// The sandbox's sense of time: injected everywhere, so tests can hold it still.
#pragma once

#include <chrono>
#include <string>

namespace sandbox {

using TimePoint = std::chrono::system_clock::time_point;

// Now() runs what happens to messages (delivery, queues, replies, the day's limit); the times
// the service writes (listed times, its Date header) are on its wall clock, which runs at the
// real pace whatever the scale, as a real service's does.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // The wall-clock moment at which the service's time was Now().
  virtual TimePoint WallTimeOf(TimePoint serviceTime) const { return serviceTime; }
  TimePoint WallNow() const { return WallTimeOf(Now()); }
};

// How far a scaled clock runs at most: it stops this long after its start, so that a fast clock
// left running for hours never leaves the range of a time point.
inline constexpr std::chrono::years kScaledClockReach{100};

// The service time that passes in a real duration at the given scale, at most kScaledClockReach.
std::chrono::system_clock::duration ScaledElapsed(std::chrono::duration<double> real, double scale);

// Real time, optionally running faster: a scale of 60 turns a minute into a second. It starts
// at the real time of construction, off by offset (a service whose clock is wrong), and
// advances from there; its wall clock keeps that offset and the real pace.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double scale, std::chrono::system_clock::duration offset = {});
  TimePoint Now() const override;
  TimePoint WallTimeOf(TimePoint serviceTime) const override;

 private:
  double scale_;
  TimePoint startedAt_;  // with the offset
  std::chrono::steady_clock::time_point steadyStart_;
};

// The service's wall clock runs at UTC+04:30, and it writes its times without a zone.
inline constexpr std::chrono::minutes kServiceUtcOffset{270};

// "2016-05-30T11:34:22.123": wall-clock time, milliseconds without trailing zeros.
std::string ServiceDateTimeText(TimePoint utc);

// "Sun, 06 Nov 1994 08:49:37 GMT": an HTTP Date header's value.
std::string HttpDateText(TimePoint utc);

// The wall-clock day a moment falls on, for limits that reset every day.
std::chrono::sys_days ServiceDay(TimePoint utc);

}  // namespace sandbox
