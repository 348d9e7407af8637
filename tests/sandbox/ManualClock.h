// A clock that stands still until a test moves it.
#pragma once

#include <atomic>
#include <chrono>

#include "Clock.h"

namespace sandbox::testing {

class ManualClock final : public Clock {
 public:
  // 2016-05-30T07:04:22Z, 11:34:22 on the service's wall clock.
  ManualClock() : now_(std::chrono::sys_days{std::chrono::year{2016} / 5 / 30} + std::chrono::hours(7) +
                       std::chrono::minutes(4) + std::chrono::seconds(22)) {}

  TimePoint Now() const override { return now_.load(); }
  void Advance(std::chrono::system_clock::duration by) { now_.store(now_.load() + by); }

 private:
  std::atomic<TimePoint> now_;
};

}  // namespace sandbox::testing
