// TLS over a connected TcpConnection with OpenSSL: TLS 1.2 or newer, SNI, the chain checked
// against the system's trust store (and one more CA when given) and the certificate checked
// against the host name or IP address. There is no way to turn the checks off. Every session
// shares the program's TlsClientContext, and resumes the last session the same peer gave.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/system/error_code.hpp>

#include "TcpConnection.h"
#include "TlsClientContext.h"

struct ssl_st;

namespace sms {

class TlsSession {
 public:
  // Completes the handshake before the deadline or throws ExchangeFailure with why:
  // "certificate not trusted: ...", "certificate has expired", "certificate is for another
  // host than ...", a handshake failure or its timeout. Nothing is sent beyond the handshake.
  TlsSession(TcpConnection& connection, const std::string& host, const std::string& trustedCaFile,
             Deadline deadline, std::chrono::milliseconds timeout, const std::string& peer);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // As TcpConnection's: 0 with no error at the end of the stream, timed_out at the deadline.
  // A TLS failure gives protocol_error, with its reason in FailureReason().
  std::size_t Read(void* data, std::size_t size, Deadline deadline,
                   boost::system::error_code& error);
  void Write(const std::vector<std::string_view>& buffers, Deadline deadline,
             boost::system::error_code& error);

  const std::string& FailureReason() const { return failureReason_; }

 private:
  // Waits for what OpenSSL asked for; false when it is a failure or the deadline passed.
  bool WaitAfter(int result, Deadline deadline, boost::system::error_code& error);

  struct SessionDeleter {
    void operator()(ssl_st* session) const;
  };

  TcpConnection& connection_;
  std::shared_ptr<TlsClientContext> context_;  // the program's, shared by every connection
  std::unique_ptr<ssl_st, SessionDeleter> session_;
  std::string failureReason_;
};

}  // namespace sms
