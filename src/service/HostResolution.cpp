#include "HostResolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {

Resolution SystemResolver(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0) return {{}, ::gai_strerror(status)};
  // Takes ownership only after success, and frees the list even if push_back throws.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner{found, &::freeaddrinfo};
  Resolution resolution;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    resolution.addresses.push_back(address);
  }
  if (resolution.addresses.empty()) resolution.error = "no address for it";
  return resolution;
}

std::vector<SocketAddress> LiteralAddress(const std::string& host, std::uint16_t port) {
  SocketAddress address;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    address.length = sizeof(sockaddr_in);
    return {address};
  }
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    address.length = sizeof(sockaddr_in6);
    return {address};
  }
  return {};
}

namespace {

// Shared by the waiting call and the lookup thread, so whichever ends last frees it.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable_any done;
  std::optional<Resolution> result;
};

}  // namespace

std::vector<SocketAddress> ResolveHost(const std::string& host, std::uint16_t port,
                                       Deadline deadline, std::chrono::milliseconds timeout,
                                       const HostResolver& resolver, std::stop_token stop) {
  if (std::vector<SocketAddress> literal = LiteralAddress(host, port); !literal.empty()) {
    return literal;
  }
  auto lookup = std::make_shared<PendingLookup>();
  try {
    std::thread([lookup, resolver = resolver ? resolver : HostResolver(&SystemResolver), host,
                 port] {
      Resolution resolution;
      try {
        resolution = resolver(host, port);
      } catch (const std::exception& error) {
        resolution.error = error.what();
      }
      {
        const std::lock_guard lock(lookup->mutex);
        lookup->result = std::move(resolution);
      }
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    throw ExchangeFailure(FailureKind::NameLookup,
                          "cannot start looking up host " + OneLine(host) + ": " + error.what());
  }

  std::unique_lock lock(lookup->mutex);
  const bool found =
      lookup->done.wait_until(lock, stop, deadline, [&] { return lookup->result.has_value(); });
  if (stop.stop_requested()) throw AbandonedFailure();
  if (!found) {
    throw ExchangeFailure(FailureKind::TimedOut, "cannot resolve host " + OneLine(host) +
                                                     " within " + DurationText(timeout));
  }
  if (lookup->result->addresses.empty()) {
    throw ExchangeFailure(FailureKind::NameLookup,
                          "cannot resolve host " + OneLine(host) + ": " + lookup->result->error);
  }
  return std::move(lookup->result->addresses);
}

}  // namespace sms
