// One TCP connection on a non-blocking socket whose every wait ends at a deadline: a
// handful of system calls per exchange, and no call can block past its limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/system/error_code.hpp>

#include "HostResolution.h"
#include "StopSignal.h"

namespace sms {

class TcpConnection {
 public:
  // Tries each address in turn until one accepts, all before the deadline. Throws
  // ExchangeFailure naming peer ("127.0.0.1:8731") when none does; `timeout` names the limit.
  // Every wait on the connection also ends when stop is requested.
  static TcpConnection Open(const std::vector<SocketAddress>& addresses, Deadline deadline,
                            std::chrono::milliseconds timeout, const std::string& peer,
                            const StopSignal& stop);

  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&&) = delete;
  TcpConnection(const TcpConnection&) = delete;
  ~TcpConnection();  // closes the socket

  int Descriptor() const { return socket_; }

  enum class Wait { kReady, kTimedOut, kStopped };

  // Waits until the socket is ready for `events` (POLLIN, POLLOUT), the deadline passes or a
  // stop is requested; past the deadline it times out even when the socket is ready. Errors and hang-ups count as ready: the next call reports them.
  // When ready, `seen` (if given) receives what poll reported.
  Wait WaitFor(short events, Deadline deadline, short* seen = nullptr) const;

  // The error a wait that did not end ready gives: timed_out or operation_aborted.
  static boost::system::error_code ErrorOf(Wait wait);

  // Reads what has arrived, up to size, waiting for it until the deadline. 0 with no error at
  // the end of the stream; timed_out once the deadline has passed, even with bytes waiting;
  // operation_aborted on a stop.
  std::size_t Read(void* data, std::size_t size, Deadline deadline,
                   boost::system::error_code& error);

  // Writes the buffers in full before the deadline; never raises SIGPIPE.
  void Write(const std::vector<std::string_view>& buffers, Deadline deadline,
             boost::system::error_code& error);

  // The next Read starts with a wait: right after a request, nothing is there yet.
  void ExpectReplyLater() { readyToRead_ = false; }

  // A connection kept for a later exchange answers that exchange's stop from here on.
  void WatchStop(const StopSignal& stop) { stop_ = &stop; }

  // True when the peer has closed its side or sent bytes nobody asked for: an idle connection
  // in that state can carry no further request. Does not wait.
  bool ClosedOrUnasked() const;

 private:
  TcpConnection(int socket, const StopSignal& stop) : socket_(socket), stop_(&stop) {}
  int socket_;
  const StopSignal* stop_;
  bool readyToRead_ = true;
};

}  // namespace sms
