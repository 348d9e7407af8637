// The client side's TLS settings and trust, made once for the whole program: the checks every
// connection makes (TLS 1.2 or newer, the chain verified), the system's trusted certificates
// with the issuers read so far, and the last session each server gave, so the next
// connection to it resumes that session instead of a full handshake.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct ssl_ctx_st;
struct ssl_session_st;
struct ssl_st;

namespace sms {

class TlsClientContext {
 public:
  // The program's one context for this extra CA file (empty: the system's store alone) and
  // the system store as SSL_CERT_DIR names it now. Throws ExchangeFailure when the store
  // or the file cannot be read; a context that failed is not kept, so a later call tries again.
  static std::shared_ptr<TlsClientContext> ForProgram(const std::string& trustedCaFile);

  explicit TlsClientContext(const std::string& trustedCaFile);
  ~TlsClientContext();
  TlsClientContext(const TlsClientContext&) = delete;
  TlsClientContext& operator=(const TlsClientContext&) = delete;

  ssl_ctx_st* Native() const { return context_.get(); }

  // Offers the session last kept for this server, if any, on a connection not yet shaken hands.
  void OfferSession(ssl_st* connection, const std::string& server) const;
  // Keeps the session a server gave (after a handshake, or later in a TLS 1.3 ticket) as the
  // one to offer next; the server is the one its connection was made for.
  void KeepSession(ssl_st* connection, ssl_session_st* session);

  // Handshakes made on this context that resumed a session, for the benchmarks and tests.
  std::size_t ResumedHandshakes() const;
  void CountHandshake(ssl_st* connection);

 private:
  struct ContextDeleter {
    void operator()(ssl_ctx_st* context) const;
  };
  struct SessionDeleter {
    void operator()(ssl_session_st* session) const;
  };

  std::unique_ptr<ssl_ctx_st, ContextDeleter> context_;
  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<ssl_session_st, SessionDeleter>> sessions_;  // by server
  std::size_t resumed_ = 0;
};

}  // namespace sms
