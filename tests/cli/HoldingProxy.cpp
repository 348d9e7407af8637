/*
 * Runs a small HTTP relay on loopback: the accept thread starts one thread per connection, which
 * reads a whole request, passes it on to the target port and sends the reply back. The mode can
 * park a connection before the forward or after the reply is read, and a counter rises at that
 * point. The destructor ends the accept thread first, then the connection threads, and closes
 * their sockets last.
 */
#include "HoldingProxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackSockets.h"

namespace {

// Reads one HTTP message (head, then Content-Length bytes); empty when the peer closed first.
std::string ReadMessage(int fd) {
  std::string data;
  char buffer[4096];
  std::size_t wanted = std::string::npos;
  while (wanted == std::string::npos || data.size() < wanted) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // A peer that closes after the head but before the whole body still yields the part that came.
    if (got <= 0) return wanted == std::string::npos ? std::string() : data;
    data.append(buffer, static_cast<std::size_t>(got));
    const auto headEnd = data.find("\r\n\r\n");
    if (wanted == std::string::npos && headEnd != std::string::npos) {
      std::size_t length = 0;
      for (const char* name : {"Content-Length:", "content-length:"}) {
        const auto at = data.find(name);
        if (at != std::string::npos && at < headEnd) length = std::stoul(data.substr(at + 15));
      }
      // A head of 96 bytes before the blank line and a length of 20 give 96 + 4 + 20 = 120 bytes
      // to wait for.
      wanted = headEnd + 4 + length;
    }
  }
  return data;
}

void WriteAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would end the test
    // process.
    const ssize_t wrote = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

// Until the client goes away (it is killed) or the relay stops.
void HoldUntilClosed(int client, const std::atomic<bool>& stopping) {
  char byte;
  while (!stopping) {
    pollfd watch{client, POLLIN, 0};
    // The 50 ms limit lets the loop look at the stop flag even when the client stays silent.
    if (::poll(&watch, 1, 50) > 0 && ::recv(client, &byte, 1, 0) <= 0) return;
  }
}

}  // namespace

HoldingProxy::HoldingProxy(std::uint16_t targetPort) : targetPort_(targetPort) {
  listener_ = test_support::ListenOnLoopback(port_);
  acceptor_ = std::thread([this] { Serve(); });
}

HoldingProxy::~HoldingProxy() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // Once the accept thread has ended, no descriptor or thread can be added to the lists walked
  // below.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& relay : relays_) relay.join();
  // Closed only after the joins, so that no relay thread can use a descriptor number that has been
  // given out again.
  for (const int fd : open_) ::close(fd);
  ::close(listener_);
}

std::string HoldingProxy::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HoldingProxy::Serve() {
  while (!stopping_) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::lock_guard lock(mutex_);
    open_.push_back(client);
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void HoldingProxy::Relay(int client) {
  // Taken once, before the request is read: a later SetMode leaves this connection alone.
  const Mode mode = mode_;
  const std::string request = ReadMessage(client);
  if (mode == Mode::HoldRequest) {
    ++held_;
    HoldUntilClosed(client, stopping_);
    return;
  }
  const int service = test_support::ConnectToLoopback(targetPort_);
  std::string reply;
  if (service >= 0) {
    WriteAll(service, request);
    reply = ReadMessage(service);
    ::close(service);
  }
  if (mode == Mode::HoldReply) {
    // Counted after the exchange with the service is over, so a test that sees the count rise can
    // kill the client then.
    ++held_;
    HoldUntilClosed(client, stopping_);
    return;
  }
  WriteAll(client, reply);
  ::shutdown(client, SHUT_WR);
}
