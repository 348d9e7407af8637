// Ctrl+C as a stop request: while one of these lives, the first SIGINT asks the work to stop
// after what is in flight; a second one ends the program at once, as SIGINT does.
#pragma once

#include <stop_token>
#include <thread>

namespace cli {

class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;
  int pipe_[2] = {-1, -1};
  std::jthread watcher_;
};

}  // namespace cli
