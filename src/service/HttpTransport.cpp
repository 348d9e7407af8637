#include "HttpTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <charconv>
#include <stop_token>
#include <utility>

#include "BuildSettings.h"
#include "ExchangeFailure.h"

namespace sms {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

http::request<http::string_body> RequestFor(const EndpointAddress& address,
                                            const std::string& soapAction,
                                            const std::string& body) {
  // HTTP/1.0 with exactly these headers in this order; Beast writes fields as inserted.
  http::request<http::string_body> request{http::verb::post, address.target, 10};
  request.set(http::field::connection, "keep-alive");
  request.set(http::field::content_type, "text/xml;charset=UTF-8");
  request.set(http::field::content_length, std::to_string(body.size()));
  request.set("SOAPAction", soapAction);
  request.set(http::field::host, HostHeaderOf(address));
  request.set(http::field::accept, "text/html, */*");
  request.set(http::field::user_agent, UserAgent());
  request.body() = body;
  return request;
}

// Runs the exchange's asynchronous steps one at a time on a private io_context, so the
// stream's deadline covers each of them and nothing can block past it.
class Exchange {
 public:
  Exchange(const ServiceSettings& settings, EndpointAddress address, std::stop_token stop)
      : settings_(settings), address_(std::move(address)), stop_(std::move(stop)), stream_(io_) {}

  std::string Post(const std::string& soapAction, const std::string& body) {
    Connect();
    // One deadline for the whole reply, from the first byte sent.
    stream_.expires_after(settings_.replyTimeout);
    auto request = RequestFor(address_, soapAction, body);
    Run([&](auto done) { http::async_write(stream_, request, done); }, "cannot send the request");
    return ReadFinalResponse();  // the stream closes the connection when the exchange ends
  }

 private:
  template <class Start>
  void Run(Start start, const char* failure) {
    ThrowIfStopped();
    beast::error_code result;
    bool finished = false;
    start([&](beast::error_code error, auto&&...) {
      result = error;
      finished = true;
    });
    {
      // The stop may come from any thread; the cancel runs on the thread that runs io_.
      const std::stop_callback cancelOnStop(stop_, [this] {
        asio::post(io_, [this] { stream_.cancel(); });
      });
      io_.restart();
      io_.run();
    }
    ThrowIfStopped();
    if (!finished || result) {
      throw ExchangeFailure(std::string(failure) + (result ? ": " + result.message() : ""));
    }
  }

  void ThrowIfStopped() const {
    if (stop_.stop_requested()) throw ExchangeFailure("the call was abandoned");
  }

  void Connect() {
    // Name resolution is bounded by the system resolver's own limits.
    tcp::resolver resolver{io_};
    beast::error_code error;
    auto endpoints = resolver.resolve(address_.host, std::to_string(address_.port), error);
    if (error) throw ExchangeFailure("cannot resolve the service's host: " + error.message());
    stream_.expires_after(settings_.connectTimeout);
    Run([&](auto done) { stream_.async_connect(endpoints, done); }, "cannot connect to the service");
  }

  // Interim 100 responses are skipped; the first other response decides.
  std::string ReadFinalResponse() {
    for (;;) {
      http::response_parser<http::string_body> parser;
      parser.body_limit(settings_.maxReplyBytes);
      // The head on its own first: only then does the parser hold a Content-Length to the
      // body limit (reading the whole message at once skips that check in this Beast).
      Run([&](auto done) { http::async_read_header(stream_, buffer_, parser, done); },
          "cannot read the reply");
      if (!parser.is_done()) {
        Run([&](auto done) { http::async_read(stream_, buffer_, parser, done); },
            "cannot read the reply");
      }
      const auto& response = parser.get();
      unsigned status = response.result_int();
      if (status == 100) continue;
      if (status < 200 || status > 299) {
        throw ExchangeFailure("the service answered HTTP " + std::to_string(status));
      }
      return response.body();
    }
  }

  const ServiceSettings& settings_;
  EndpointAddress address_;
  std::stop_token stop_;
  asio::io_context io_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

}  // namespace

EndpointAddress ParseEndpointUrl(const std::string& url) {
  constexpr std::string_view kScheme = "http://";
  std::string_view rest{url};
  if (rest.substr(0, kScheme.size()) != kScheme) {
    throw ExchangeFailure("the endpoint is not an http:// URL");
  }
  rest.remove_prefix(kScheme.size());
  std::size_t pathStart = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view target = pathStart == std::string_view::npos ? "/" : rest.substr(pathStart);

  EndpointAddress address;
  address.target = target.front() == '?' ? "/" + std::string(target) : std::string(target);
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) throw ExchangeFailure("the endpoint's host is malformed");
    address.host = std::string(authority.substr(1, close - 1));
    std::string_view afterHost = authority.substr(close + 1);
    if (!afterHost.empty()) {
      if (afterHost.front() != ':') throw ExchangeFailure("the endpoint's host is malformed");
      portText = afterHost.substr(1);
    }
  } else {
    std::size_t colon = authority.find(':');
    address.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (address.host.empty()) throw ExchangeFailure("the endpoint has no host");
  if (!portText.empty()) {
    unsigned port = 0;
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 ||
        port > 65535) {
      throw ExchangeFailure("the endpoint's port is malformed");
    }
    address.port = static_cast<std::uint16_t>(port);
  }
  return address;
}

std::string HostHeaderOf(const EndpointAddress& address) {
  bool isIpv6Literal = address.host.find(':') != std::string::npos;
  std::string host = isIpv6Literal ? '[' + address.host + ']' : address.host;
  return address.port == 80 ? host : host + ':' + std::to_string(address.port);
}

std::string UserAgent() { return std::string("smsdesk/") + SMSDESK_VERSION; }

std::string PostSoapRequest(const ServiceSettings& settings, const std::string& soapAction,
                            const std::string& body, std::stop_token stop) {
  Exchange exchange{settings, ParseEndpointUrl(settings.endpointUrl), std::move(stop)};
  return exchange.Post(soapAction, body);
}

}  // namespace sms
