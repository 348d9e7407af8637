#include "TcpConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <boost/asio/error.hpp>

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {
namespace {

using boost::system::error_code;

// Milliseconds left until the deadline for poll(), rounded up so a wait never ends early.
int MillisecondsUntil(Deadline deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= left.zero()) return 0;
  // Rounding down would turn the last part of a millisecond into 0 and make WaitFor spin until the
  // deadline.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // Capped at a day, 86400000 ms, to fit an int; with a later deadline WaitFor simply polls again.
  return static_cast<int>(std::min<decltype(ms)>(ms, 24 * 3600 * 1000));
}

// Call it right after the failed call, before anything else can change errno.
error_code LastError() { return {errno, boost::system::system_category()}; }

std::string ConnectFailureText(int error, const std::string& peer) {
  if (error == ECONNREFUSED) return "connection refused by " + peer;
  return "cannot connect to " + peer + ": " + std::strerror(error);
}

}  // namespace

TcpConnection::Wait TcpConnection::WaitFor(short events, Deadline deadline, short* seen) const {
  for (;;) {
    pollfd entries[2] = {{socket_, events, 0}, {stop_->Descriptor(), POLLIN, 0}};
    const int ready = ::poll(entries, stop_->Descriptor() >= 0 ? 2 : 1, MillisecondsUntil(deadline));
    if (stop_->Requested()) return Wait::kStopped;
    // A peer that always has more to send still runs out of time.
    if (std::chrono::steady_clock::now() >= deadline) return Wait::kTimedOut;
    if (ready > 0) {
      if (seen != nullptr) *seen = entries[0].revents;
      return Wait::kReady;
    }
    if (ready == 0) continue;  // woke a rounding step early
    if (errno != EINTR) return Wait::kReady;  // the socket call that follows reports it
  }
}

// Only for a wait that didn't end in kReady; that value would come out as timed_out.
error_code TcpConnection::ErrorOf(Wait wait) {
  return wait == Wait::kStopped ? boost::asio::error::operation_aborted
                                : boost::asio::error::timed_out;
}

TcpConnection TcpConnection::Open(const std::vector<SocketAddress>& addresses, Deadline deadline,
                                  std::chrono::milliseconds timeout, const std::string& peer,
                                  const StopSignal& stop) {
  int lastError = 0;
  for (const SocketAddress& address : addresses) {
    const int socket = ::socket(address.storage.ss_family,
                                SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
      lastError = errno;
      continue;
    }
    TcpConnection connection{socket, stop};
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address.storage), address.length) ==
        0) {
      return connection;
    }
    if (errno != EINPROGRESS && errno != EINTR) {
      lastError = errno;
      continue;
    }
    short seen = POLLERR;
    const Wait wait = connection.WaitFor(POLLOUT, deadline, &seen);
    if (wait == Wait::kStopped) throw AbandonedFailure();
    if (wait == Wait::kTimedOut) {
      throw ExchangeFailure(FailureKind::TimedOut,
                            "no connection to " + peer + " within " + DurationText(timeout));
    }
    // Writable with no error or hang-up: connected. Otherwise the socket says why not.
    if ((seen & (POLLERR | POLLHUP)) == 0) return connection;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) return connection;
    lastError = error;
  }
  if (lastError == 0)
    throw ExchangeFailure(FailureKind::Connect, "no address to connect to for " + peer);
  throw ExchangeFailure(FailureKind::Connect, ConnectFailureText(lastError, peer));
}

// The source is left with -1, so its destructor doesn't close the socket now owned here.
TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)),
      stop_(other.stop_),
      readyToRead_(other.readyToRead_) {}

TcpConnection::~TcpConnection() {
  if (socket_ >= 0) ::close(socket_);
}

bool TcpConnection::ClosedOrUnasked() const {
  pollfd entry{socket_, POLLIN | POLLRDHUP, 0};
  return ::poll(&entry, 1, 0) != 0;  // ready (or failing) at once: an end, a reset or bytes
}

std::size_t TcpConnection::Read(void* data, std::size_t size, Deadline deadline, error_code& error) {
  error = {};
  for (;;) {
    // Checked on every read, not only before a wait: a peer that keeps the socket full
    // would otherwise never meet the deadline.
    if (std::chrono::steady_clock::now() >= deadline) {
      error = boost::asio::error::timed_out;
      return 0;
    }
    if (!readyToRead_) {
      if (const Wait wait = WaitFor(POLLIN, deadline); wait != Wait::kReady) {
        error = ErrorOf(wait);
        return 0;
      }
    }
    const ssize_t received = ::recv(socket_, data, size, 0);
    if (received >= 0) {
      readyToRead_ = received > 0 && static_cast<std::size_t>(received) == size;
      return static_cast<std::size_t>(received);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      readyToRead_ = false;
    } else if (errno != EINTR) {
      error = LastError();
      return 0;
    }
  }
}

void TcpConnection::Write(const std::vector<std::string_view>& buffers, Deadline deadline,
                          error_code& error) {
  error = {};
  std::vector<iovec> pending;
  for (std::string_view buffer : buffers) {
    // sendmsg only reads the data, but iovec has no const pointer. The buffers aren't copied and
    // must stay valid until Write returns.
    if (!buffer.empty()) pending.push_back({const_cast<char*>(buffer.data()), buffer.size()});
  }
  std::size_t first = 0;
  while (first < pending.size()) {
    msghdr message{};
    message.msg_iov = pending.data() + first;
    // sendmsg refuses more than IOV_MAX entries, so longer lists go out over several rounds.
    message.msg_iovlen = std::min<std::size_t>(pending.size() - first, IOV_MAX);
    // With MSG_NOSIGNAL a closed peer gives an EPIPE error instead of a signal that could end the
    // process.
    const ssize_t sent = ::sendmsg(socket_, &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        error = LastError();
        return;
      }
      if (const Wait wait = WaitFor(POLLOUT, deadline); wait != Wait::kReady) {
        error = ErrorOf(wait);
        return;
      }
      continue;
    }
    // Step past what went out: whole buffers, then the sent part of the next one.
    auto left = static_cast<std::size_t>(sent);
    // With buffers of 10 and 20 bytes and 15 sent, the first is passed and 5 are left, so the
    // second resumes 5 bytes in with 15 to go.
    while (first < pending.size() && left >= pending[first].iov_len) {
      left -= pending[first].iov_len;
      ++first;
    }
    if (left > 0) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
  }
}

}  // namespace sms
