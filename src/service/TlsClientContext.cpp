#include "TlsClientContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {
namespace {

// ECDHE or DHE key exchange, then AES-GCM or ChaCha20-Poly1305: no RSA key exchange, no CBC.
constexpr char kTls12CipherSuites[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305";

std::string OpenSslReason() {
  const unsigned long code = ERR_peek_last_error();
  const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
  return reason != nullptr ? reason : "unknown reason";
}

void FreeServerName(void*, void* name, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<std::string*>(name);
}

// Where each connection's server name sits, for the session callback; freed with the connection.
int ServerIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &FreeServerName);
  return index;
}

int OnNewSession(SSL* connection, SSL_SESSION* session) {
  auto* context = static_cast<TlsClientContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(connection)));
  if (context == nullptr) return 0;
  context->KeepSession(connection, session);
  return 1;  // kept: the context holds the reference from here
}

// The store as OpenSSL will look it up: SSL_CERT_DIR, or the directory built in.
std::string SystemStoreDirectory() {
  const char* named = std::getenv(X509_get_default_cert_dir_env());
  return named != nullptr ? named : X509_get_default_cert_dir();
}

}  // namespace

void TlsClientContext::ContextDeleter::operator()(ssl_ctx_st* context) const { SSL_CTX_free(context); }
void TlsClientContext::SessionDeleter::operator()(ssl_session_st* session) const { SSL_SESSION_free(session); }

std::shared_ptr<TlsClientContext> TlsClientContext::ForProgram(const std::string& trustedCaFile) {
  // The program's contexts are made on first use and shared by every connection after; this
  // is the one place they are kept, as OpenSSL keeps its own library state.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<TlsClientContext>> contexts;
  const std::string key = trustedCaFile + '\n' + SystemStoreDirectory();
  const std::lock_guard lock(mutex);
  std::shared_ptr<TlsClientContext>& context = contexts[key];
  if (!context) {
    try {
      context = std::make_shared<TlsClientContext>(trustedCaFile);
    } catch (...) {
      contexts.erase(key);
      throw;
    }
  }
  return context;
}

TlsClientContext::TlsClientContext(const std::string& trustedCaFile) {
  ERR_clear_error();
  context_.reset(SSL_CTX_new(TLS_client_method()));
  if (!context_) throw ExchangeFailure(FailureKind::Tls, "cannot start TLS: " + OpenSslReason());
  SSL_CTX* const context = context_.get();
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  // TLS 1.2 only with forward secrecy and authenticated encryption; TLS 1.3's suites are all
  // of that kind and stay as OpenSSL has them.
  if (SSL_CTX_set_cipher_list(context, kTls12CipherSuites) != 1) {
    throw ExchangeFailure(FailureKind::Tls, "cannot start TLS: " + OpenSslReason());
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A server that closes without a TLS close_notify ends the stream like any other close.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // The system's store as its hashed directory (Debian's /etc/ssl/certs, or SSL_CERT_DIR):
  // only the issuers a chain needs are read, where the bundle file would be parsed whole,
  // and the store keeps what it has read for the next connection.
  if (SSL_CTX_set_default_verify_dir(context) != 1) {
    throw ExchangeFailure(FailureKind::Tls, "cannot read the system's trusted certificates: " + OpenSslReason());
  }
  if (!trustedCaFile.empty() && SSL_CTX_load_verify_locations(context, trustedCaFile.c_str(), nullptr) != 1) {
    throw ExchangeFailure(FailureKind::Tls, "cannot read the trusted CA file " + OneLine(trustedCaFile) + ": " +
                          OpenSslReason());
  }
  // Sessions are kept here, by server, and offered again by hand: OpenSSL's client side has
  // no lookup of its own.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_set_app_data(context, this);
  SSL_CTX_sess_set_new_cb(context, &OnNewSession);
}

TlsClientContext::~TlsClientContext() = default;

void TlsClientContext::OfferSession(SSL* connection, const std::string& server) const {
  auto* name = new std::string(server);
  if (SSL_set_ex_data(connection, ServerIndex(), name) != 1) {
    delete name;
    return;
  }
  const std::lock_guard lock(mutex_);
  const auto kept = sessions_.find(server);
  if (kept != sessions_.end() && SSL_SESSION_is_resumable(kept->second.get()) == 1) {
    SSL_set_session(connection, kept->second.get());
  }
}

void TlsClientContext::KeepSession(SSL* connection, SSL_SESSION* session) {
  const auto* server = static_cast<const std::string*>(SSL_get_ex_data(connection, ServerIndex()));
  if (server == nullptr) {
    SSL_SESSION_free(session);
    return;
  }
  const std::lock_guard lock(mutex_);
  sessions_[*server].reset(session);
}

void TlsClientContext::CountHandshake(SSL* connection) {
  if (SSL_session_reused(connection) != 1) return;
  const std::lock_guard lock(mutex_);
  ++resumed_;
}

std::size_t TlsClientContext::ResumedHandshakes() const {
  const std::lock_guard lock(mutex_);
  return resumed_;
}

}  // namespace sms
