// Asking again for delivery reports until every state is final or the time is up, with a
// pause that grows as the states take longer to settle.
#pragma once

#include <chrono>
#include <functional>

namespace smsdesk::sending {

// The pauses in the service's own time: 15 s, then doubling, at most 5 minutes. The
// service's clock may run faster than ours (a test service does); the scale says how much.
class GrowingPause {
 public:
  explicit GrowingPause(double serviceTimeScale = 1.0);
  // The next pause in our own time.
  std::chrono::steady_clock::duration Next();

 private:
  double scale_;
  std::chrono::duration<double> servicePause_;
};

inline constexpr std::chrono::seconds kFirstPause{15};
inline constexpr std::chrono::minutes kLongestPause{5};

// Our own time, and a way to let it pass; tests hand in a clock they move themselves.
struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::steady_clock::duration)> pause;

  static WaitClock Real();
};

enum class RoundEnd { Final, Pending, Failed };
enum class WaitEnd { Final, TimeUp, Failed };

// Runs round() once, then again after each pause while it ends Pending and time is left;
// the last pause is cut to the time left, so the last round runs when the time is up.
WaitEnd AskUntilFinal(const std::function<RoundEnd()>& round,
                      std::chrono::steady_clock::duration limit, double serviceTimeScale,
                      const WaitClock& clock = WaitClock::Real());

}  // namespace smsdesk::sending
