/*
 * Passes TCP connections from one loopback port to another and holds the bytes back for a fixed
 * time each way, so a local server answers as if it were far off. One thread accepts clients,
 * connects each to the server and starts two carrier threads, one per direction. The sockets and
 * carriers are listed under mutex_, and the destructor uses those lists to wake, join and close
 * them all.
 */
#include "DelayRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "LoopbackSockets.h"

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

void NoDelay(int socket) {
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayRelay::DelayRelay(std::uint16_t serverPort, std::chrono::milliseconds oneWayDelay)
    : serverPort_(serverPort), delay_(oneWayDelay) {
  listener_ = ListenOnLoopback(port_);
  acceptor_ = std::thread([this] { Accept(); });
}

// The acceptor is joined first, so no connection can be added once the lists are read. shutdown
// wakes threads blocked on a socket but keeps its number reserved; close waits until the carriers
// have ended, or they could touch a reused number.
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
    const int server = ConnectToLoopback(serverPort_);
    if (server < 0) {
      ::close(client);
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
      // Rounded up, because rounding down would turn the last part of a millisecond into a wait of
      // 0 and make the loop spin.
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
        // With a delay of 50 ms, bytes the client sends at once are due 100 + 50 = 150 ms after
        // the connection.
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
