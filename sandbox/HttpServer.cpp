/*
 * Serves a SoapEndpoint over HTTP or HTTPS from a pool of threads that share one io_context.
 * HttpServer accepts connections one after another and gives each to a Session, which runs as a
 * chain of asynchronous steps: read, handle, write, then wait for another request or close. Each
 * pending step holds a shared_ptr to its session, so a session lives until its last handler is
 * gone. Sessions refer to the server's options and log without owning them.
 */
#include "HttpServer.h"

#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <memory>
#include <optional>

#include "TlsContext.h"

namespace sandbox {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;
constexpr std::chrono::milliseconds kFirstAcceptPause{10};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};

// The parser gives up before the endpoint sees such a request, so the answer is made here.
// Handle() has not run for it, so keepAlive_ is still false and the connection ends after this
// answer.
EndpointAnswer TooLarge() {
  return {413, "text/plain; charset=utf-8", "A request may hold at most 1 MiB.\n", "-", "", "413"};
}

// A client that sends "Expect: 100-continue" waits for our go-ahead before it sends the body.
bool AsksToContinue(const http::request<http::string_body>& request) {
  // HTTP/1.0 has no interim replies, so such a client is not sent one.
  return request.version() >= 11 && beast::iequals(request[http::field::expect], "100-continue");
}

// One connection: (TLS handshake,) read one request, write one answer, close. Every step waits
// at most the idle timeout for its next byte; the whole connection at most the request timeout.
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  // Selects the TLS steps at compile time; a plain stream has no handshake or shutdown to call.
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  // The pack is empty for a plain stream and holds the TLS context for an encrypted one. The timer
  // takes the stream's executor, which is the connection's strand, so the handlers of both run one
  // at a time.
  template <typename... TlsContext>
  Session(tcp::socket socket, const SoapEndpoint& endpoint, const ServerOptions& options, const RequestLog& log,
          TlsContext&... tls)
      : stream_(std::move(socket), tls...),
        deadline_(stream_.get_executor()),
        endpoint_(endpoint),
        options_(options),
        log_(log) {
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxRequestBytes);
  }

  // Kept out of the constructor because shared_from_this() needs a shared_ptr that already owns
  // the session.
  void Start() {
    StartDeadline();
    if constexpr (kTls) {
      Lowest().expires_after(options_.idleTimeout);
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code error) {
        if (error) return self->Close();  // not TLS, an old protocol version, or the client gave up
        self->ReadSome();
      });
    } else {
      ReadSome();
    }
  }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  // The whole of one request and its answer, from its first byte wait to its last byte out.
  void StartDeadline() {
    // Bounds what the idle timeout cannot: with limits of 10 and 60 seconds, a client sending one
    // byte every 9 seconds is never idle too long, yet is cut off after 60. A cancelled wait
    // arrives with an error and closes nothing.
    deadline_.expires_after(options_.requestTimeout);
    deadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
      if (!error) self->Close();
    });
  }

  // Reading piece by piece renews the idle timeout for each piece and lets OnReadSome look at the
  // header before the body has arrived.
  void ReadSome() {
    Lowest().expires_after(options_.idleTimeout);
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                            self->OnReadSome(error);
                          });
  }

  // The order matters: an oversized request gets an answer where other errors just close, and a
  // request that is already complete needs no go-ahead for its body.
  void OnReadSome(beast::error_code error) {
    if (error == http::error::body_limit || error == http::error::header_limit) return Answer(TooLarge());
    if (error) return Close();  // timed out, closed early, or not HTTP
    if (parser_->is_done()) return Handle();
    if (parser_->is_header_done() && !continueSent_ && AsksToContinue(parser_->get())) return SendContinue();
    ReadSome();
  }

  void SendContinue() {
    // Set before writing so that the pieces read later do not send it again. The message is a
    // member because it must outlive the asynchronous write.
    continueSent_ = true;
    continue_.version(11);
    continue_.result(http::status::continue_);
    Lowest().expires_after(options_.idleTimeout);
    http::async_write(stream_, continue_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->Close();
      self->ReadSome();
    });
  }

  void Handle() {
    const auto& request = parser_->get();
    // The connection is kept only if the server allows it and an HTTP/1.1 client has not asked to
    // close.
    keepAlive_ = options_.keepAliveIdle.count() > 0 && request.version() >= 11 && request.keep_alive();
    const EndpointRequest exchange{std::string(request.method_string()), std::string(request.target()),
                                   std::string(request[http::field::host]), std::string(request["SOAPAction"]),
                                   request.body(), kTls};
    try {
      Answer(endpoint_.Handle(exchange));
    } catch (const std::exception& failure) {
      // An exception that left the handler would escape io_.run() and end the process. Its text
      // goes into the answer's last field, for the log, and not into the body sent to the client.
      Answer({500, "text/plain; charset=utf-8", "Internal error\n", "-", "", failure.what()});
    }
  }

  void Answer(const EndpointAnswer& answer) {
    // Logged before anything is written, so an exchange that is closed without a reply is logged
    // too.
    if (log_) log_(answer);
    if (answer.closeWithoutReply) return Close();
    response_.version(11);
    response_.result(static_cast<http::status>(answer.status));
    response_.set(http::field::date,
                  HttpDateText(options_.clock != nullptr ? options_.clock->WallNow() : std::chrono::system_clock::now()));
    response_.set(http::field::server, "smsdesk-sandbox");
    response_.set(http::field::content_type, answer.contentType);
    response_.body() = answer.body;
    response_.keep_alive(keepAlive_);
    // Sets Content-Length from the body, so it has to follow the body's assignment.
    response_.prepare_payload();
    // The serializer refers to response_, which must stay unchanged until the last piece is
    // written.
    serializer_.emplace(response_);
    WriteSome();
  }

  void WriteSome() {
    Lowest().expires_after(options_.idleTimeout);
    http::async_write_some(stream_, *serializer_,
                           [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             if (error) return self->Close();
                             if (self->serializer_->is_done()) {
                               return self->keepAlive_ ? self->AwaitNextRequest() : self->Finish();
                             }
                             self->WriteSome();
                           });
  }

  // The next request on a kept connection starts afresh; until its first byte the connection
  // may sit idle only so long.
  void AwaitNextRequest() {
    // Dropped before the response it refers to is replaced. A parser handles a single message, so
    // a new one is made and needs its limits set again. buffer_ is kept on purpose: it may already
    // hold the start of the next request.
    serializer_.reset();
    response_ = {};
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxRequestBytes);
    continueSent_ = false;
    keepAlive_ = false;
    deadline_.cancel();
    StartDeadline();
    // The request deadline started above also runs during this wait, so the shorter of the two
    // limits ends an idle connection.
    Lowest().expires_after(options_.keepAliveIdle);
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                            self->OnReadSome(error);
                          });
  }

  void Finish() {
    if constexpr (kTls) {
      Lowest().expires_after(options_.idleTimeout);
      // Tells the client that the stream ends here and was not cut off. Waiting for its reply is
      // bounded by the idle timeout, and the connection closes whatever the result.
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->Close(); });
    } else {
      Close();
    }
  }

  // Safe to call more than once: the request deadline and a failed step may both end the connection.
  void Close() {
    // The pending wait holds a shared_ptr, so without this the session would linger until the
    // deadline. Closing the socket makes any other pending step fail, and its handler then lets go
    // as well.
    deadline_.cancel();
    beast::error_code ignored;
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close();
  }

  // Declared before deadline_, whose constructor asks it for its executor.
  Stream stream_;
  boost::asio::steady_timer deadline_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_{std::in_place};
  bool keepAlive_ = false;  // the answer being written keeps the connection
  bool continueSent_ = false;
  http::response<http::empty_body> continue_;
  http::response<http::string_body> response_;
  std::optional<http::response_serializer<http::string_body>> serializer_;
  const SoapEndpoint& endpoint_;
  const ServerOptions& options_;
  const RequestLog& log_;
};

std::optional<ssl::context> TlsContextFor(const std::optional<TlsFiles>& files) {
  if (!files) return std::nullopt;
  return MakeTlsContext(*files);
}

}  // namespace

HttpServer::HttpServer(const SoapEndpoint& endpoint, ServerOptions options, RequestLog log, ServerWarning warn)
    : endpoint_(endpoint),
      options_(std::move(options)),
      log_(std::move(log)),
      warn_(std::move(warn)),
      tls_(TlsContextFor(options_.tls)),
      io_(options_.threads),
      acceptor_(io_),
      acceptRetry_(io_) {
  // An unusable address or a port in use throws here, before any thread has been started.
  const tcp::endpoint local(boost::asio::ip::make_address(options_.address), options_.port);
  acceptor_.open(local.protocol());
  acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor_.bind(local);
  acceptor_.listen();
  // Queued before the threads start, because io_.run() returns at once when there is nothing to
  // wait for.
  Accept();
  for (int i = 0; i < std::max(1, options_.threads); ++i) threads_.emplace_back([this] { io_.run(); });
}

HttpServer::~HttpServer() { Stop(); }

// Only one accept or retry is pending at a time, so these handlers never run concurrently.
void HttpServer::Accept() {
  // Gives each connection a strand of its own, so that its handlers never overlap even though
  // several threads run the io_context.
  acceptor_.async_accept(boost::asio::make_strand(io_), [this](beast::error_code error, tcp::socket socket) {
    if (error == boost::asio::error::operation_aborted) return;
    if (error) return RetryAcceptLater(error);
    // A pause other than zero marks a run of failures, so its end is reported once.
    if (acceptPause_.count() != 0 && warn_) warn_("accepting connections again");
    acceptPause_ = {};
    if (tls_) {
      std::make_shared<Session<TlsStream>>(std::move(socket), endpoint_, options_, log_, *tls_)->Start();
    } else {
      std::make_shared<Session<PlainStream>>(std::move(socket), endpoint_, options_, log_)->Start();
    }
    Accept();
  });
}

// Accept fails at once and again while its cause lasts (say, no file descriptor is free until a
// connection closes): wait before each retry, longer each time, and say so once.
void HttpServer::RetryAcceptLater(const boost::system::error_code& error) {
  if (acceptPause_.count() == 0 && warn_) {
    warn_("cannot accept a connection: " + error.message() + "; retrying until it works");
  }
  // Doubling zero gives zero, which the clamp raises to 10 ms; later failures wait 20, 40 and so
  // on up to 640, then 1000 ms.
  acceptPause_ = std::clamp(acceptPause_ * 2, kFirstAcceptPause, kLongestAcceptPause);
  acceptRetry_.expires_after(acceptPause_);
  acceptRetry_.async_wait([this](beast::error_code waited) {
    if (!waited) Accept();
  });
}

// Asked of the socket, not the options: for port 0 the system has picked the number.
std::uint16_t HttpServer::Port() const { return acceptor_.local_endpoint().port(); }

std::string HttpServer::Url() const {
  const bool ipv6 = options_.address.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + options_.address + "]" : options_.address;
  return (tls_ ? "https://" : "http://") + host + ":" + std::to_string(Port()) + kEndpointPath;
}

// Stopping abandons pending work, so exchanges under way are cut off. Call it from outside the
// server's threads, as a thread cannot join itself. The destructor calls it again after an
// explicit stop and then finds no threads left to join.
void HttpServer::Stop() {
  io_.stop();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

}  // namespace sandbox
