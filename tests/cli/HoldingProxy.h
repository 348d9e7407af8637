// A loopback TCP relay in front of the sandbox that can hold a request or a reply, so that a
// client can be killed at a chosen moment of its call: before the service has the request,
// or after the service acted and before the reply reaches the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HoldingProxy {
 public:
  enum class Mode { PassThrough, HoldRequest, HoldReply };

  // Forwards to the sandbox at 127.0.0.1:targetPort.
  explicit HoldingProxy(std::uint16_t targetPort);
  ~HoldingProxy();
  HoldingProxy(const HoldingProxy&) = delete;
  HoldingProxy& operator=(const HoldingProxy&) = delete;

  void SetMode(Mode mode) { mode_ = mode; }
  // The sandbox's address with the relay's port: the same URL whatever the mode.
  std::string Url(const std::string& path) const;
  // Connections that reached the point where their mode holds them.
  int Held() const { return held_; }

 private:
  void Serve();
  void Relay(int client);

  std::uint16_t targetPort_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<Mode> mode_{Mode::PassThrough};
  std::atomic<int> held_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};
