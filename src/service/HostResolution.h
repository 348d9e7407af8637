// Finding the addresses of the endpoint's host, within the time given for connecting.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace sms {

using Deadline = std::chrono::steady_clock::time_point;

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

struct Resolution {
  std::vector<SocketAddress> addresses;
  std::string error;  // why there are none; empty on success
};

// Looks up a host name; it may block for as long as it likes.
using HostResolver = std::function<Resolution(const std::string& host, std::uint16_t port)>;

// The system's resolver (getaddrinfo).
Resolution SystemResolver(const std::string& host, std::uint16_t port);

// The address of an IP literal ("127.0.0.1", "::1"); empty for a host name.
std::vector<SocketAddress> LiteralAddress(const std::string& host, std::uint16_t port);

// An IP literal needs no lookup. A host name is looked up on a thread of its own while this
// one waits until the deadline at most, so a slow resolver cannot stretch a call; a lookup
// still running then finishes on its own and is thrown away. Throws ExchangeFailure with
// "cannot resolve host ..." when there is no address in time; `timeout` only names the limit.
// A stop request ends the wait too.
std::vector<SocketAddress> ResolveHost(const std::string& host, std::uint16_t port,
                                       Deadline deadline, std::chrono::milliseconds timeout,
                                       const HostResolver& resolver, std::stop_token stop = {});

}  // namespace sms
