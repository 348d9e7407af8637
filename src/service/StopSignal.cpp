#include "StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace sms {

void StopSignal::Notify::operator()() const noexcept {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

StopSignal::StopSignal(std::stop_token stop) : stop_(std::move(stop)) {
  if (!stop_.stop_possible()) return;
  descriptor_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without a descriptor a stop is still seen between the steps of the exchange.
  if (descriptor_ >= 0) callback_.emplace(stop_, Notify{descriptor_});
}

StopSignal::~StopSignal() {
  callback_.reset();
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace sms
