// The HTTP side of the sandbox: one request per connection, answered and then closed.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SoapEndpoint.h"

namespace sandbox {

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8731;  // 0 picks a free port
  // A client that has not sent its whole request by then, or not taken the answer, is dropped.
  std::chrono::milliseconds idleTimeout{10000};
  int threads = 4;
};

// Told about every answered request, from any of the server's threads.
using RequestLog = std::function<void(const EndpointAnswer&)>;

class HttpServer {
 public:
  // Listens at once; throws boost::system::system_error when the address cannot be bound.
  HttpServer(const SoapEndpoint& endpoint, ServerOptions options, RequestLog log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t Port() const;
  std::string Url() const;  // http://address:port/SendService.svc

  void Stop();

 private:
  void Accept();

  const SoapEndpoint& endpoint_;
  const ServerOptions options_;
  const RequestLog log_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
};

}  // namespace sandbox
