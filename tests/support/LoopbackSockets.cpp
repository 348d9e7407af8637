#include "LoopbackSockets.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace test_support {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

int ListenOnLoopback(std::uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 has the kernel pick a free port, which getsockname then writes back into this same
  // address.
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // The steps stop at the first failure, so none of them gets a descriptor of -1.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    throw std::runtime_error("no socket can listen on loopback");
  }
  port = ntohs(address.sin_port);
  return listener;
}

int ConnectToLoopback(std::uint16_t port) {
  const int connected = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Loopback(port);
  if (connected < 0 || ::connect(connected, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (connected >= 0) ::close(connected);
    return -1;
  }
  return connected;
}

}  // namespace test_support
