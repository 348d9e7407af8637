#include "DelayRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>
#include <string>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

void NoDelay(int socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayRelay::DelayRelay(std::uint16_t serverPort, std::chrono::milliseconds oneWayDelay)
    : serverPort_(serverPort), delay_(oneWayDelay), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the relay cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

DelayRelay::~DelayRelay() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> carriers;
  {
    const std::lock_guard lock(mutex_);
    for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
    carriers.swap(carriers_);
  }
  for (std::thread& carrier : carriers) carrier.join();
  for (int socket : sockets_) ::close(socket);
}

void DelayRelay::Accept() {
  while (!stopping_) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(serverPort_);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(client);
      if (server >= 0) ::close(server);
      continue;
    }
    NoDelay(client);
    NoDelay(server);
    ++accepted_;
    // Over a network the client could send only once the SYN's answer came back.
    const Clock::time_point connected = Clock::now() + 2 * delay_;
    const std::lock_guard lock(mutex_);
    sockets_.insert(sockets_.end(), {client, server});
    carriers_.emplace_back([this, client, server, connected] { Carry(client, server, connected); });
    carriers_.emplace_back([this, client, server] { Carry(server, client, Clock::time_point{}); });
  }
}

void DelayRelay::Carry(int from, int to, Clock::time_point earliest) {
  struct Block {
    Clock::time_point due;
    std::string bytes;
  };
  std::deque<Block> held;
  bool ended = false;  // the sender closed: what is held still goes, then the close
  char buffer[64 * 1024];
  while (!stopping_) {
    int wait = -1;
    if (!held.empty()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now());
      wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    } else if (ended) {
      ::shutdown(to, SHUT_WR);
      return;
    }
    pollfd entry{from, static_cast<short>(ended ? 0 : POLLIN), 0};
    if (::poll(&entry, 1, wait) < 0) return;
    if (!ended && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      if (got <= 0) {
        ended = true;
      } else {
        held.push_back({std::max(Clock::now(), earliest) + delay_, std::string(buffer, static_cast<std::size_t>(got))});
      }
    }
    while (!held.empty() && held.front().due <= Clock::now()) {
      const std::string& bytes = held.front().bytes;
      for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t put = ::send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) return;
        sent += static_cast<std::size_t>(put);
      }
      held.pop_front();
    }
  }
}

}  // namespace test_support
