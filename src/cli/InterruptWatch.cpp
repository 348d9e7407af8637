#include "InterruptWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace cli {

namespace {

// The handler may only write to a descriptor; it is the one process-wide thing a signal has.
std::atomic<int> signalPipe{-1};
struct sigaction previousAction {};

void OnInterrupt(int) {
  const int saved = errno;
  const char byte = 1;
  const int descriptor = signalPipe.load();
  if (descriptor >= 0) [[maybe_unused]] const ssize_t ignored = ::write(descriptor, &byte, 1);
  // The next Ctrl+C is SIGINT's own: the journal keeps what a stopped program did.
  ::signal(SIGINT, SIG_DFL);
  errno = saved;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  signalPipe.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &previousAction);
  watcher_ = std::jthread([this](std::stop_token done) {
    std::stop_callback wake(done, [this] {
      const char byte = 0;
      [[maybe_unused]] const ssize_t ignored = ::write(pipe_[1], &byte, 1);
    });
    while (!done.stop_requested()) {
      pollfd watched{pipe_[0], POLLIN, 0};
      if (::poll(&watched, 1, -1) < 0 && errno != EINTR) return;
      char byte = 0;
      while (::read(pipe_[0], &byte, 1) == 1) {
        if (byte == 1) stop_.request_stop();
      }
    }
  });
}

InterruptWatch::~InterruptWatch() {
  ::sigaction(SIGINT, &previousAction, nullptr);
  signalPipe.store(-1);
  watcher_.request_stop();
  watcher_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

}  // namespace cli
