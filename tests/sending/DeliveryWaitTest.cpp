#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <smsdesk/DeliveryWait.h>

namespace smsdesk::sending {
namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

// A clock that moves only when the wait pauses, recording each pause.
struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<Duration> pauses;

  WaitClock Clock() {
    return {[this] { return now; },
            [this](Duration d) {
              pauses.push_back(d);
              now += d;
            }};
  }
};

std::vector<Duration> Seconds(std::initializer_list<long> seconds) {
  std::vector<Duration> durations;
  for (const long s : seconds) durations.push_back(std::chrono::seconds(s));
  return durations;
}

TEST(GrowingPauseTest, DoublesFromFifteenSecondsToFiveMinutes) {
  GrowingPause pause;
  std::vector<Duration> pauses;
  for (int i = 0; i < 8; ++i) pauses.push_back(pause.Next());
  EXPECT_EQ(pauses, Seconds({15, 30, 60, 120, 240, 300, 300, 300}));
}

TEST(GrowingPauseTest, CountsInTheServicesTime) {
  GrowingPause pause(600);
  EXPECT_EQ(pause.Next(), std::chrono::duration_cast<Duration>(25ms));
  EXPECT_EQ(pause.Next(), std::chrono::duration_cast<Duration>(50ms));
}

TEST(AskUntilFinalTest, StopsAtTheFirstFinalRound) {
  ManualClock clock;
  int rounds = 0;
  const WaitEnd end = AskUntilFinal([&] { return ++rounds == 3 ? RoundEnd::Final : RoundEnd::Pending; },
                                    1h, 1, clock.Clock());
  EXPECT_EQ(end, WaitEnd::Final);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(clock.pauses, Seconds({15, 30}));
}

TEST(AskUntilFinalTest, AsksOnceMoreWhenTheTimeIsUp) {
  ManualClock clock;
  int rounds = 0;
  const WaitEnd end = AskUntilFinal([&] { ++rounds; return RoundEnd::Pending; }, 100s, 1, clock.Clock());
  EXPECT_EQ(end, WaitEnd::TimeUp);
  // 15 + 30 + 55 (cut to the time left); a round after each pause and one before them.
  EXPECT_EQ(clock.pauses, Seconds({15, 30, 55}));
  EXPECT_EQ(rounds, 4);
}

TEST(AskUntilFinalTest, WithNoTimeAsksOnce) {
  ManualClock clock;
  int rounds = 0;
  EXPECT_EQ(AskUntilFinal([&] { ++rounds; return RoundEnd::Pending; }, 0s, 1, clock.Clock()),
            WaitEnd::TimeUp);
  EXPECT_EQ(rounds, 1);
  EXPECT_TRUE(clock.pauses.empty());
}

TEST(AskUntilFinalTest, AFailedRoundEndsTheWait) {
  ManualClock clock;
  int rounds = 0;
  const WaitEnd end = AskUntilFinal([&] { return ++rounds == 2 ? RoundEnd::Failed : RoundEnd::Pending; },
                                    1h, 1, clock.Clock());
  EXPECT_EQ(end, WaitEnd::Failed);
  EXPECT_EQ(rounds, 2);
}

}  // namespace
}  // namespace smsdesk::sending
