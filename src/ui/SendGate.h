// Holds SendBatchSms requests at the service's door, through the exchange trace a window is
// given: a number of them pass, the next waits until it is let go. For the pictures of a
// campaign mid-run and the tests of it; the wait has an end, so a failed test still finishes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include <smsdesk/ServiceSettings.h>

class SendGate {
 public:
  // sends < 0: every send passes from now on.
  void Allow(int sends) {
    const std::lock_guard lock(mutex_);
    allowed_ = sends;
    opened_.notify_all();
  }

  // A send is waiting at the door.
  bool Held() {
    const std::lock_guard lock(mutex_);
    return waiting_;
  }

  // The trace to give the window; the gate must outlive it.
  sms::ExchangeTrace Trace() {
    return [this](const std::string& text) {
      if (text.find("SendBatchSms") == std::string::npos || text.starts_with("HTTP/")) return;
      std::unique_lock lock(mutex_);
      waiting_ = allowed_ == 0;
      opened_.wait_for(lock, std::chrono::seconds(20), [this] { return allowed_ != 0; });
      waiting_ = false;
      if (allowed_ > 0) --allowed_;
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  int allowed_ = 0;
  bool waiting_ = false;
};
