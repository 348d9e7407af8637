/*
 * Runs an OpenSSL client connection over a non-blocking socket, with a deadline on the waits.
 * OpenSSL moves its bytes through a small custom BIO; when the socket would block, the BIO sets a
 * retry flag, OpenSSL reports that it wants to read or write, and WaitAfter polls before the
 * caller repeats the same call. The constructor sets the host checks and offers a kept session
 * before it drives the handshake, so a constructed object is ready for Read and Write. Those two
 * use the same wait, and WaitAfter leaves the text of a failure in failureReason_.
 */
#include "TlsSession.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include <boost/asio/error.hpp>

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {
namespace {

using boost::system::error_code;

// OpenSSL's own socket I/O uses write(), which raises SIGPIPE on a closed connection; these
// use send() with MSG_NOSIGNAL, and recv(), on the connection's non-blocking socket.
int SocketFd(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

// A full send buffer gives -1 with the retry flag set, which OpenSSL reports as
// SSL_ERROR_WANT_WRITE. Without the flag the same -1 would count as a broken connection.
int SocketWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t sent = ::send(SocketFd(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    BIO_set_retry_write(bio);
  }
  return static_cast<int>(sent);
}

// A 0 from recv() is the peer's close and passes through with no retry flag, so OpenSSL sees an
// end and not a wait.
int SocketRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t received = ::recv(SocketFd(bio), data, static_cast<std::size_t>(size), 0);
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    BIO_set_retry_read(bio);
  }
  return static_cast<int>(received);
}

// OpenSSL flushes the BIO during the handshake and fails when that does not succeed, so the flush
// answers 1 although nothing is buffered here.
long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int SocketCreate(BIO* bio) {
  // OpenSSL refuses to read or write a BIO that is not marked as initialised; the descriptor is
  // attached later, by the TlsSession constructor.
  BIO_set_init(bio, 1);
  return 1;
}

// Made once and never changed afterwards.
const BIO_METHOD* SocketMethod() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "smsdesk socket");
    if (made != nullptr) {
      BIO_meth_set_write(made, &SocketWrite);
      BIO_meth_set_read(made, &SocketRead);
      BIO_meth_set_ctrl(made, &SocketControl);
      BIO_meth_set_create(made, &SocketCreate);
    }
    return made;
  }();
  return method;
}

// The reason of the last OpenSSL failure, as OpenSSL words it.
std::string OpenSslReason() {
  // Peeking leaves the entry in the queue, so the constructor can still test it for the handshake
  // alert after WaitAfter has taken its text.
  const unsigned long code = ERR_peek_last_error();
  const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
  return reason != nullptr ? reason : "unknown reason";
}

std::string VerificationFailureText(long result, const std::string& host) {
  switch (result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "certificate is for another host than " + OneLine(host);
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "certificate has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "certificate is not yet valid";
    default:
      return std::string("certificate not trusted: ") + X509_verify_cert_error_string(result);
  }
}

bool IsIpLiteral(const std::string& host) { return !LiteralAddress(host, 0).empty(); }

}  // namespace

// SSL_free also frees the BIO, but this BIO has no destroy callback, so the socket itself stays
// open for its connection to close.
void TlsSession::SessionDeleter::operator()(ssl_st* session) const { SSL_free(session); }

// The connection is held by reference and must outlive this object. When the constructor throws,
// the destructor body does not run and session_ alone frees what was made.
TlsSession::TlsSession(TcpConnection& connection, const std::string& host,
                       const std::string& trustedCaFile, Deadline deadline,
                       std::chrono::milliseconds timeout, const std::string& peer)
    : connection_(connection) {
  context_ = TlsClientContext::ForProgram(trustedCaFile);
  ERR_clear_error();
  session_.reset(SSL_new(context_->Native()));
  BIO* bio = SocketMethod() != nullptr ? BIO_new(SocketMethod()) : nullptr;
  if (!session_ || bio == nullptr) {
    // BIO_free accepts null, so this covers a failure of either allocation.
    BIO_free(bio);
    throw ExchangeFailure(FailureKind::Tls, "cannot start TLS: " + OpenSslReason());
  }
  // The descriptor's number is stored in the pointer itself, and SocketFd casts it back, so there
  // is nothing to free.
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(connection.Descriptor())));
  SSL_set_bio(session_.get(), bio, bio);  // the session owns the BIO from here

  // Server names go out as SNI and are matched against the certificate's DNS names (RFC 6125,
  // no partial wildcards); an IP literal is matched against its IP address entries instead.
  if (IsIpLiteral(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session_.get()), host.c_str());
  } else {
    SSL_set_tlsext_host_name(session_.get(), host.c_str());
    SSL_set_hostflags(session_.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // SNI only tells the server which name is wanted; this call makes a certificate for another
    // name fail verification.
    SSL_set1_host(session_.get(), host.c_str());
  }

  // The session is offered in the client's first message, so it must be set before SSL_connect.
  context_->OfferSession(session_.get(), peer);

  for (;;) {
    // SSL_get_error also looks at this thread's error queue, so an old entry could make a plain
    // wait look like a failure. Read and Write clear it for the same reason.
    ERR_clear_error();
    const int result = SSL_connect(session_.get());
    if (result == 1) break;
    // Looked at before WaitAfter, so that a rejected certificate is reported with its own cause
    // and not as a general handshake failure.
    const long verification = SSL_get_verify_result(session_.get());
    if (verification != X509_V_OK)
      throw ExchangeFailure(FailureKind::Tls, VerificationFailureText(verification, host));
    error_code error;
    if (WaitAfter(result, deadline, error)) continue;
    // WaitAfter sets no failureReason_ for a stop or a timeout, so both are handled before the
    // last message, which uses it.
    if (error == boost::asio::error::operation_aborted) throw AbandonedFailure();
    if (error == boost::asio::error::timed_out) {
      throw ExchangeFailure(FailureKind::TimedOut,
                            "no TLS handshake with " + peer + " within " + DurationText(timeout));
    }
    // The alert a server sends when it shares no suite with the client: with the suites offered
    // here, most likely one that offers only old ones.
    if (ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE) {
      throw ExchangeFailure(FailureKind::Tls,
                            "TLS handshake with " + peer +
                                " failed: no cipher suite in common; the server may offer only weak ones "
                                "(without forward secrecy or authenticated encryption), which are refused");
    }
    throw ExchangeFailure(FailureKind::Tls,
                          "TLS handshake with " + peer + " failed: " + failureReason_);
  }
  context_->CountHandshake(session_.get());
}

// The shutdown alert is written through the connection's descriptor, so the socket must still be
// open here.
TlsSession::~TlsSession() {
  // Say goodbye without waiting for the answer; the socket closes right after.
  if (session_ && SSL_is_init_finished(session_.get())) SSL_shutdown(session_.get());
}

// Takes the result of the SSL call just made, before another one changes the state SSL_get_error
// reads. True means the caller should repeat that call.
bool TlsSession::WaitAfter(int result, Deadline deadline, error_code& error) {
  const int reason = SSL_get_error(session_.get(), result);
  short events = 0;
  // OpenSSL decides the direction, not the caller: a read can need to write first, for example to
  // answer a TLS 1.3 key update.
  if (reason == SSL_ERROR_WANT_READ) events = POLLIN;
  if (reason == SSL_ERROR_WANT_WRITE) events = POLLOUT;
  if (events != 0) {
    const TcpConnection::Wait wait = connection_.WaitFor(events, deadline);
    if (wait == TcpConnection::Wait::kReady) return true;
    error = TcpConnection::ErrorOf(wait);
    return false;
  }
  if (reason == SSL_ERROR_SYSCALL && errno != 0) {
    failureReason_ = std::strerror(errno);
  } else if (reason == SSL_ERROR_SYSCALL) {
    failureReason_ = "the connection closed";
  } else {
    failureReason_ = OpenSslReason();
  }
  error = boost::system::errc::make_error_code(boost::system::errc::protocol_error);
  return false;
}

std::size_t TlsSession::Read(void* data, std::size_t size, Deadline deadline, error_code& error) {
  error = {};
  for (;;) {
    // OpenSSL may answer from records it already holds, with no wait that would see the time.
    if (std::chrono::steady_clock::now() >= deadline) {
      error = boost::asio::error::timed_out;
      return 0;
    }
    ERR_clear_error();
    std::size_t received = 0;
    const int result = SSL_read_ex(session_.get(), data, size, &received);
    if (result == 1) return received;
    // The server's close alert is the normal end of the stream, so error stays clear. WaitAfter
    // would turn it into protocol_error.
    if (SSL_get_error(session_.get(), result) == SSL_ERROR_ZERO_RETURN) return 0;
    if (!WaitAfter(result, deadline, error)) return 0;
  }
}

void TlsSession::Write(const std::vector<std::string_view>& buffers, Deadline deadline,
                       error_code& error) {
  error = {};
  for (std::string_view buffer : buffers) {
    while (!buffer.empty()) {
      ERR_clear_error();
      std::size_t sent = 0;
      // After a wait OpenSSL expects the same data again; buffer moves on only after a success, so
      // the repeated call passes the same pointer and length.
      const int result = SSL_write_ex(session_.get(), buffer.data(), buffer.size(), &sent);
      if (result == 1) {
        buffer.remove_prefix(sent);
      } else if (!WaitAfter(result, deadline, error)) {
        return;
      }
    }
  }
}

}  // namespace sms
