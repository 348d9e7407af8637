// A stop request, from any thread, turned into a descriptor that poll() watches beside the
// socket, so a wait under way ends at once.
#pragma once

#include <optional>
#include <stop_token>

namespace sms {

class StopSignal {
 public:
  // Makes its descriptor only when a stop is possible at all.
  explicit StopSignal(std::stop_token stop);
  ~StopSignal();  // stops listening before the descriptor closes
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  int Descriptor() const { return descriptor_; }  // -1: nothing to watch
  bool Requested() const { return stop_.stop_requested(); }
  const std::stop_token& Token() const { return stop_; }

 private:
  struct Notify {
    int descriptor;
    void operator()() const noexcept;
  };
  std::stop_token stop_;
  int descriptor_ = -1;
  std::optional<std::stop_callback<Notify>> callback_;
};

}  // namespace sms
