// Connections kept open between exchanges, when keep-alive is on: each one waits, idle, for
// the next request to the same endpoint from any thread of the same client.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "TcpConnection.h"
#include "TlsSession.h"

namespace sms {

// A connection and its TLS session, at one address for their whole life: the session
// reads and writes through the connection it was made on.
struct LiveConnection {
  explicit LiveConnection(TcpConnection opened) : tcp(std::move(opened)) {}
  TcpConnection tcp;
  std::optional<TlsSession> tls;
};

class ConnectionPool {
 public:
  // Servers drop idle connections after a while of their own (the sandbox after 5 s); one kept
  // longer than this is closed rather than tried.
  static constexpr std::chrono::milliseconds kIdleLimit{4000};

  explicit ConnectionPool(std::chrono::milliseconds idleLimit = kIdleLimit) : idleLimit_(idleLimit) {}

  // The most recently kept connection to the endpoint that still looks open, or null. Those
  // that have closed, sent something unasked or waited too long are closed on the way.
  std::unique_ptr<LiveConnection> Take(const std::string& endpoint);

  // Keeps a connection whose last reply ended cleanly, for the endpoint's next request.
  void Keep(const std::string& endpoint, std::unique_ptr<LiveConnection> connection);

  std::size_t IdleCount() const;

 private:
  struct Idle {
    std::unique_ptr<LiveConnection> connection;
    std::chrono::steady_clock::time_point since;
  };

  const std::chrono::milliseconds idleLimit_;
  mutable std::mutex mutex_;
  std::multimap<std::string, Idle> idle_;  // by endpoint, oldest first within one
};

}  // namespace sms
