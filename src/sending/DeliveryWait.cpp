#include "DeliveryWait.h"

#include <algorithm>
#include <thread>

namespace smsdesk::sending {

GrowingPause::GrowingPause(double serviceTimeScale)
    : scale_(serviceTimeScale > 0 ? serviceTimeScale : 1.0), servicePause_(kFirstPause) {}

std::chrono::steady_clock::duration GrowingPause::Next() {
  const auto ours = std::chrono::duration_cast<std::chrono::steady_clock::duration>(servicePause_ / scale_);
  servicePause_ = std::min<std::chrono::duration<double>>(servicePause_ * 2, kLongestPause);
  return std::max(ours, std::chrono::steady_clock::duration(1));
}

WaitClock WaitClock::Real() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); }};
}

WaitEnd AskUntilFinal(const std::function<RoundEnd()>& round,
                      std::chrono::steady_clock::duration limit, double serviceTimeScale,
                      const WaitClock& clock) {
  const auto deadline = clock.now() + std::max(limit, std::chrono::steady_clock::duration::zero());
  GrowingPause pause(serviceTimeScale);
  for (;;) {
    switch (round()) {
      case RoundEnd::Final: return WaitEnd::Final;
      case RoundEnd::Failed: return WaitEnd::Failed;
      case RoundEnd::Pending: break;
    }
    const auto now = clock.now();
    if (now >= deadline) return WaitEnd::TimeUp;
    clock.pause(std::min(pause.Next(), deadline - now));
  }
}

}  // namespace smsdesk::sending
