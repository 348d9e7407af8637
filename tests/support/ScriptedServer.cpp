/*
 * Plays scripted bytes to loopback clients from one thread that runs an Asio io_context, while
 * test threads wait for and read what was recorded. A connection does its TLS handshake if there
 * is one, reads a head and its body, records the request, and looks up the step by that request's
 * number. Each completion handler starts the next operation or closes the connection. The script,
 * the requests and the connection count are shared under mutex_; after construction, the sockets
 * are used on the server thread alone.
 */
#include "ScriptedServer.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <stdexcept>
#include <string_view>

#include <utility>  // Asio 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

namespace sms::testing {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Texts of different lengths compare unequal. The casts matter because tolower is undefined for
// negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The Content-Length of a request head; 0 when it has none or it cannot be read.
std::size_t ContentLengthOf(std::string_view head) {
  // Starting from the first line break skips the request line. The empty line that ends the head
  // has no colon, and the loop stops after it.
  std::size_t lineStart = head.find("\r\n");
  while (lineStart != std::string_view::npos && lineStart + 2 < head.size()) {
    lineStart += 2;
    const std::size_t lineEnd = head.find("\r\n", lineStart);
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), "Content-Length")) {
      try {
        // stoul skips the blank after the colon, so " 5" gives 5; it throws when there is no
        // number or it is too large.
        return std::stoul(std::string(line.substr(colon + 1)));
      } catch (const std::exception&) {
        return 0;
      }
    }
    lineStart = lineEnd;
  }
  return 0;
}

}  // namespace

// What Engine keeps of a connection so it can close it.
class ClosableConnection {
 public:
  virtual ~ClosableConnection() = default;
  // Connections over plain and TLS streams are different types; this base lets one list hold and
  // close both.
  virtual void Close() = 0;
};

// Everything runs on the server's one thread, so the connections need no locking.
struct ScriptedServer::Engine {
  // Stream is a tcp::socket, or an ssl::stream over one.
  template <class Stream>
  class Connection : public ClosableConnection,
                     public std::enable_shared_from_this<Connection<Stream>> {
   public:
    // A plain stream is built from the accepted socket alone, a TLS stream from the socket and the
    // context.
    template <class... StreamArguments>
    Connection(ScriptedServer& server, StreamArguments&&... arguments)
        : server_(server), socket_(std::forward<StreamArguments>(arguments)...) {}

    // Must run after a shared_ptr owns the object, since shared_from_this throws before that;
    // hence it is not part of the constructor.
    void Start() {
      if constexpr (std::is_same_v<Stream, tcp::socket>) {
        ReadHead();
      } else {
        // Each handler captures a shared_ptr to the connection. Those captures keep it alive, as
        // the engine's list holds only weak pointers; once no operation is pending, the connection
        // is destroyed.
        socket_.async_handshake(ssl::stream_base::server,
                                [self = this->shared_from_this()](error_code error) {
                                  if (error) return self->Close();
                                  self->ReadHead();
                                });
      }
    }

    // Errors are ignored, so closing twice does no harm. The TCP socket is closed directly, so a
    // TLS peer gets no close_notify. Pending operations complete with an error and release their
    // hold on the connection.
    void Close() override {
      error_code ignored;
      auto& socket = Lowest();
      socket.shutdown(tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
    }

   private:
    tcp::socket& Lowest() {
      if constexpr (std::is_same_v<Stream, tcp::socket>) {
        return socket_;
      } else {
        return socket_.next_layer();
      }
    }

    void ReadHead() {
      // The read may take in bytes beyond the blank line, and they stay in buffer_. headSize
      // counts up to and including the blank line, not all that was read.
      asio::async_read_until(socket_, asio::dynamic_buffer(buffer_), kHeadEnd,
                             [self = this->shared_from_this()](error_code error, std::size_t headSize) {
                               if (error) return self->Close();
                               self->ReadBody(headSize);
                             });
    }

    void ReadBody(std::size_t headSize) {
      const std::size_t requestSize =
          headSize + ContentLengthOf(std::string_view(buffer_).substr(0, headSize));
      // With a 60-byte head, a length of 5 and 63 bytes buffered, requestSize is 65 and 2 are
      // missing. With 70 buffered none are missing, and the last 5 belong to the next request.
      const std::size_t missing = requestSize > buffer_.size() ? requestSize - buffer_.size() : 0;
      asio::async_read(socket_, asio::dynamic_buffer(buffer_), asio::transfer_exactly(missing),
                       [self = this->shared_from_this(), requestSize](error_code error, std::size_t) {
                         if (error) return self->Close();
                         self->Answer(requestSize);
                       });
    }

    void Answer(std::size_t requestSize) {
      std::string request = buffer_.substr(0, requestSize);
      // Only this request is removed; bytes of a following one stay for the next ReadHead.
      buffer_.erase(0, requestSize);
      // step_ shares ownership of the step, so its bytes outlive the asynchronous write even if
      // Restart replaces the script meanwhile.
      step_ = server_.StepFor(server_.RecordAndCount(std::move(request)));
      if (!step_->answer) return WaitForPeerToClose();
      asio::async_write(socket_, asio::buffer(step_->bytes),
                        [self = this->shared_from_this()](error_code error, std::size_t) {
                          if (error || self->step_->closeAfter) return self->Close();
                          self->ReadHead();
                        });
    }

    // A silent step holds the connection open until the client gives up.
    void WaitForPeerToClose() {
      // A read has to be pending for the server to notice that the peer has closed. Whatever
      // arrives is dropped, and closeAfter plays no part in a silent step.
      socket_.async_read_some(asio::buffer(discard_),
                              [self = this->shared_from_this()](error_code error, std::size_t) {
                                if (error) return self->Close();
                                self->WaitForPeerToClose();
                              });
    }

    ScriptedServer& server_;
    Stream socket_;
    std::string buffer_;
    std::shared_ptr<const ScriptStep> step_;
    char discard_[512];
  };

  // Members are built in the order they are declared, which matters here: io_ before the acceptor
  // that runs on it, and acceptor_ before port_ reads the port the kernel chose.
  Engine(ScriptedServer& server, const std::optional<ServerTls>& tls)
      : server_(server),
        acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
        port_(acceptor_.local_endpoint().port()) {
    if (!tls) return;
    tls_.emplace(ssl::context::tls_server);
    tls_->use_certificate_chain_file(tls->certificate.string());
    tls_->use_private_key_file(tls->key.string(), ssl::context::pem);
    if (!tls->tls12CipherSuites.empty()) {
      // The cipher list set below does not govern TLS 1.3, whose suites OpenSSL configures
      // separately, so the version is capped as well.
      SSL_CTX_set_max_proto_version(tls_->native_handle(), TLS1_2_VERSION);
      // Level 0 lets the server offer suites that OpenSSL's default level would hide.
      SSL_CTX_set_security_level(tls_->native_handle(), 0);
      // OpenSSL reports failure only when nothing in the list can be selected; one usable name is
      // enough to pass.
      if (SSL_CTX_set_cipher_list(tls_->native_handle(), tls->tls12CipherSuites.c_str()) != 1) {
        throw std::invalid_argument("ScriptedServer: no such cipher suites: " + tls->tls12CipherSuites);
      }
    }
  }

  void Accept() {
    acceptor_.async_accept([this](error_code error, tcp::socket socket) {
      if (error) return;  // the acceptor was closed
      server_.CountConnection();
      // Drops the entries of finished connections, so the list does not grow through a long run.
      connections_.remove_if([](const std::weak_ptr<ClosableConnection>& c) { return c.expired(); });
      if (tls_) {
        Start(std::make_shared<Connection<ssl::stream<tcp::socket>>>(server_, std::move(socket), *tls_));
      } else {
        Start(std::make_shared<Connection<tcp::socket>>(server_, std::move(socket)));
      }
      // Each call accepts one connection, so it must be asked for again to serve the next.
      Accept();
    });
  }

  template <class Made>
  void Start(const std::shared_ptr<Made>& connection) {
    // Listed before it starts, so that Stop can find it from its first operation on.
    connections_.push_back(connection);
    connection->Start();
  }

  // Closing the sockets wakes a client that waits on a silent step, and ends every
  // pending operation; stop() then lets the thread return at once.
  void Stop() {
    // Posted so that the sockets are closed on the thread that uses them. The call itself returns
    // at once, and the destructor's join waits for the work to be done.
    asio::post(io_, [this] {
      error_code ignored;
      acceptor_.close(ignored);
      for (const auto& weak : connections_) {
        if (const auto connection = weak.lock()) connection->Close();
      }
      io_.stop();
    });
  }

  ScriptedServer& server_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  const std::uint16_t port_;  // read once, so other threads never touch the acceptor
  std::optional<ssl::context> tls_;
  // Weak, so that being listed does not keep a finished connection alive.
  std::list<std::weak_ptr<ClosableConnection>> connections_;
};

ScriptedServer::ScriptedServer(std::vector<ScriptStep> script, std::optional<ServerTls> tls)
    : secure_(tls.has_value()), engine_(std::make_unique<Engine>(*this, tls)) {
  // The order counts: the script is set while no other thread exists, and Accept queues work
  // before run(), which would return at once with nothing to do.
  SetScript(std::move(script));
  engine_->Accept();
  thread_ = std::thread([this] { engine_->io_.run(); });
}

namespace {
std::vector<ScriptStep> AnsweredAndClosed(std::vector<std::string> replies) {
  std::vector<ScriptStep> script;
  // The other two fields keep their defaults: answer, then close.
  for (auto& reply : replies) script.push_back(ScriptStep{std::move(reply)});
  return script;
}
}  // namespace

ScriptedServer::ScriptedServer(std::vector<std::string> replies)
    : ScriptedServer(AnsweredAndClosed(std::move(replies))) {}

ScriptedServer::~ScriptedServer() {
  // The thread must have ended before the members go, since its handlers use the script, the mutex
  // and the engine.
  engine_->Stop();
  thread_.join();
}

std::uint16_t ScriptedServer::Port() const { return engine_->port_; }

std::string ScriptedServer::Url(const std::string& path) const {
  return (secure_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(Port()) + path;
}

void ScriptedServer::Restart(std::vector<ScriptStep> script) {
  const std::lock_guard lock(mutex_);
  // Comes first because it throws on an empty script, before anything is changed. Clearing the
  // requests restarts the numbering at 0, so the next request gets the new script's first step.
  SetScript(std::move(script));
  requests_.clear();
  connections_ = 0;
}

std::vector<std::string> ScriptedServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::string ScriptedServer::LastRequestBody() const {
  const std::lock_guard lock(mutex_);
  return requests_.empty() ? std::string() : BodyOf(requests_.back());
}

std::size_t ScriptedServer::ConnectionCount() const {
  const std::lock_guard lock(mutex_);
  return connections_;
}

void ScriptedServer::CountConnection() {
  {
    const std::lock_guard lock(mutex_);
    ++connections_;
  }
  // Both kinds of waiter share this condition variable, so all are woken and each checks its own
  // count again.
  requestArrived_.notify_all();
}

bool ScriptedServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return requestArrived_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

bool ScriptedServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return requestArrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t ScriptedServer::RecordAndCount(std::string request) {
  std::size_t number = 0;
  {
    const std::lock_guard lock(mutex_);
    // Taken before the push, so the first request is number 0 and the number serves as an index
    // into the script.
    number = requests_.size();
    requests_.push_back(std::move(request));
  }
  requestArrived_.notify_all();
  return number;
}

void ScriptedServer::SetScript(std::vector<ScriptStep> script) {
  if (script.empty()) throw std::invalid_argument("ScriptedServer needs at least one step");
  script_.clear();
  for (ScriptStep& step : script) script_.push_back(std::make_shared<const ScriptStep>(std::move(step)));
}

std::shared_ptr<const ScriptStep> ScriptedServer::StepFor(std::size_t requestNumber) const {
  const std::lock_guard lock(mutex_);
  // With two steps, requests 0, 1, 2 and 3 get steps 0, 1, 1 and 1. SetScript refuses an empty
  // script, so the subtraction cannot wrap.
  return script_[std::min(requestNumber, script_.size() - 1)];
}

std::string BodyOf(const std::string& rawRequest) {
  const std::size_t headEnd = rawRequest.find(kHeadEnd);
  return headEnd == std::string::npos ? std::string() : rawRequest.substr(headEnd + kHeadEnd.size());
}

}  // namespace sms::testing
