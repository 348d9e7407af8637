// The sandbox's sense of time: injected everywhere, so tests can hold it still.
#pragma once

#include <chrono>
#include <string>

namespace sandbox {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
};

// How far a scaled clock runs at most: it stops this long after its start, so that a fast clock
// left running for hours never leaves the range of a time point.
inline constexpr std::chrono::years kScaledClockReach{100};

// The service time that passes in a real duration at the given scale, at most kScaledClockReach.
std::chrono::system_clock::duration ScaledElapsed(std::chrono::duration<double> real, double scale);

// Real time, optionally running faster: a scale of 60 turns a minute into a second.
// It starts at the real time of construction and advances from there.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double scale);
  TimePoint Now() const override;

 private:
  double scale_;
  TimePoint startedAt_;
  std::chrono::steady_clock::time_point steadyStart_;
};

// The service's wall clock runs at UTC+04:30, and it writes its times without a zone.
inline constexpr std::chrono::minutes kServiceUtcOffset{270};

// "2016-05-30T11:34:22.123": wall-clock time, milliseconds without trailing zeros.
std::string ServiceDateTimeText(TimePoint utc);

// The wall-clock day a moment falls on, for limits that reset every day.
std::chrono::sys_days ServiceDay(TimePoint utc);

}  // namespace sandbox
