/*
 * Sends a ready-made request over a fresh TCP connection and counts the bytes that come back until
 * the peer closes. The socket and the buffer have owners, so both are released when a failed call
 * throws halfway.
 */
#include "BarePost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>

namespace bench {
namespace {

// Reads errno, so call it straight after the failing call.
[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

struct Socket {
  int fd;
  explicit Socket(int descriptor) : fd(descriptor) {
    if (fd < 0) Fail("socket");
  }
  ~Socket() { ::close(fd); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
};

struct FreeBlock {
  void operator()(char* block) const { std::free(block); }
};

}  // namespace

std::size_t BarePost(std::uint16_t port, const std::string& request) {
  constexpr std::size_t kBlock = 64 * 1024;
  const Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("connect");
  for (std::size_t sent = 0; sent < request.size();) {
    // send may take only part of the bytes; MSG_NOSIGNAL turns a closed peer into an error instead
    // of SIGPIPE.
    const ssize_t wrote = ::send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0) Fail("send");
    sent += static_cast<std::size_t>(wrote);
  }
  // realloc grows a large block by remapping its pages, not by copying them.
  std::size_t capacity = kBlock;
  std::unique_ptr<char, FreeBlock> reply(static_cast<char*>(std::malloc(capacity)));
  if (!reply) throw std::bad_alloc();
  std::size_t received = 0;
  for (;;) {
    // Keeps a whole block free: after the first byte, 65535 are left of 65536, so capacity doubles
    // to 131072.
    if (capacity - received < kBlock) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(reply.get(), capacity));
      if (grown == nullptr) throw std::bad_alloc();
      // realloc has already freed the old block, so it is released, not freed again.
      reply.release();
      reply.reset(grown);
    }
    const ssize_t got = ::recv(socket.fd, reply.get() + received, kBlock, 0);
    if (got < 0) Fail("recv");
    if (got == 0) return received;
    received += static_cast<std::size_t>(got);
  }
}

}  // namespace bench
