#include "HttpServer.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>

namespace sandbox {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;

// One connection: read one request, write one answer, close.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const SoapEndpoint& endpoint, const RequestLog& log,
          std::chrono::milliseconds idleTimeout)
      : stream_(std::move(socket)), endpoint_(endpoint), log_(log), idleTimeout_(idleTimeout) {}

  void Start() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxRequestBytes);
    stream_.expires_after(idleTimeout_);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

 private:
  void OnRead(beast::error_code error) {
    if (error == http::error::body_limit || error == http::error::header_limit) {
      EndpointAnswer answer{413, "text/plain; charset=utf-8", "A request may hold at most 1 MiB.\n", "-", "", "413"};
      return Answer(answer);
    }
    if (error) return Close();  // timed out, closed early, or not HTTP

    const auto& request = parser_->get();
    EndpointRequest exchange{std::string(request.method_string()), std::string(request.target()),
                             std::string(request[http::field::host]), std::string(request["SOAPAction"]),
                             request.body()};
    try {
      Answer(endpoint_.Handle(exchange));
    } catch (const std::exception& failure) {
      Answer({500, "text/plain; charset=utf-8", "Internal error\n", "-", "", failure.what()});
    }
  }

  void Answer(const EndpointAnswer& answer) {
    if (log_) log_(answer);
    response_.version(11);
    response_.result(static_cast<http::status>(answer.status));
    response_.set(http::field::server, "smsdesk-sandbox");
    response_.set(http::field::content_type, answer.contentType);
    response_.body() = answer.body;
    response_.keep_alive(false);
    response_.prepare_payload();
    stream_.expires_after(idleTimeout_);
    http::async_write(stream_, response_,
                      [self = shared_from_this()](beast::error_code, std::size_t) { self->Close(); });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  const SoapEndpoint& endpoint_;
  const RequestLog& log_;
  const std::chrono::milliseconds idleTimeout_;
};

}  // namespace

HttpServer::HttpServer(const SoapEndpoint& endpoint, ServerOptions options, RequestLog log)
    : endpoint_(endpoint),
      options_(std::move(options)),
      log_(std::move(log)),
      io_(options_.threads),
      acceptor_(io_) {
  const tcp::endpoint local(boost::asio::ip::make_address(options_.address), options_.port);
  acceptor_.open(local.protocol());
  acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor_.bind(local);
  acceptor_.listen();
  Accept();
  for (int i = 0; i < std::max(1, options_.threads); ++i) threads_.emplace_back([this] { io_.run(); });
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Accept() {
  acceptor_.async_accept(boost::asio::make_strand(io_), [this](beast::error_code error, tcp::socket socket) {
    if (error == boost::asio::error::operation_aborted) return;
    if (!error) std::make_shared<Session>(std::move(socket), endpoint_, log_, options_.idleTimeout)->Start();
    Accept();
  });
}

std::uint16_t HttpServer::Port() const { return acceptor_.local_endpoint().port(); }

std::string HttpServer::Url() const {
  const bool ipv6 = options_.address.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + options_.address + "]" : options_.address;
  return "http://" + host + ":" + std::to_string(Port()) + kEndpointPath;
}

void HttpServer::Stop() {
  io_.stop();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

}  // namespace sandbox
