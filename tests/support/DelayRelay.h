// A loopback relay that holds every byte for a fixed time in each direction, so loopback
// calls pay the round trips of a real network: the client connects to the relay, and the
// relay connects on to the server for each connection it accepts. Loopback completes the
// client's connect at once, so the relay charges the handshake's round trip to the first
// bytes the client sends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace test_support {

class DelayRelay {
 public:
  // Listens on 127.0.0.1 at an ephemeral port; throws std::runtime_error when it cannot.
  DelayRelay(std::uint16_t serverPort, std::chrono::milliseconds oneWayDelay);
  ~DelayRelay();  // closes every connection and joins every thread
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  std::uint16_t Port() const { return port_; }
  std::size_t Connections() const { return accepted_; }

 private:
  void Accept();
  // Copies one direction, each block leaving oneWayDelay after it came in, and none sooner
  // than earliest: the client's first bytes wait for the TCP handshake that loopback skips.
  void Carry(int from, int to, std::chrono::steady_clock::time_point earliest);

  const std::uint16_t serverPort_;
  const std::chrono::milliseconds delay_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  std::mutex mutex_;
  std::vector<int> sockets_;          // guarded by mutex_
  std::vector<std::thread> carriers_;  // guarded by mutex_
  std::thread acceptor_;
};

}  // namespace test_support
