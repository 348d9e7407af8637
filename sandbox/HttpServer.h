// The HTTP side of the sandbox: one request per connection, answered and then closed (or,
// with keep-alive, HTTP/1.1 connections kept for further requests up to an idle limit);
// over TLS when it is given a certificate.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "SoapEndpoint.h"

namespace sandbox {

// A PEM certificate (the server's first, then any intermediates) and its PEM private key.
struct TlsFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8731;  // 0 picks a free port
  // A connection on which no byte has moved for this long is dropped; every byte read or written
  // starts the wait again.
  std::chrono::milliseconds idleTimeout{10000};
  int threads = 4;
  // The most one connection may take in all, from accept to the last byte of its answer, however
  // steadily its bytes come.
  std::chrono::milliseconds requestTimeout{60000};
  // Above zero, an HTTP/1.1 request that does not ask to close is answered on a connection
  // kept open for a further request, which must begin within this long; each request then has
  // the request timeout of its own. Zero: one request per connection, whatever the client asks.
  std::chrono::milliseconds keepAliveIdle{0};
  std::optional<TlsFiles> tls{};  // HTTPS (TLS 1.2 or newer) when set, plain HTTP otherwise
  // The clock whose wall time each answer's Date header gives; null: the system's.
  const Clock* clock = nullptr;
};

// Told about every answered request, from any of the server's threads.
using RequestLog = std::function<void(const EndpointAnswer&)>;
// Told about trouble the server works around, such as accept failing; one line of text.
using ServerWarning = std::function<void(const std::string&)>;

// The certificate or key cannot be used; what() names the file and the reason.
class TlsSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpServer {
 public:
  // Listens at once. Throws boost::system::system_error when the address cannot be bound, and
  // TlsSetupError when the certificate or key cannot be used.
  HttpServer(const SoapEndpoint& endpoint, ServerOptions options, RequestLog log, ServerWarning warn = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t Port() const;
  std::string Url() const;  // http://address:port/SendService.svc, or https://

  void Stop();

 private:
  void Accept();
  void RetryAcceptLater(const boost::system::error_code& error);

  const SoapEndpoint& endpoint_;
  const ServerOptions options_;
  const RequestLog log_;
  const ServerWarning warn_;
  std::optional<boost::asio::ssl::context> tls_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Accept failures (e.g. out of file descriptors) are retried after a growing pause, not at once.
  boost::asio::steady_timer acceptRetry_;
  std::chrono::milliseconds acceptPause_{0};
  std::vector<std::thread> threads_;
};

}  // namespace sandbox
