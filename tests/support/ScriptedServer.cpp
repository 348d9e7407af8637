#include "ScriptedServer.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <stdexcept>
#include <string_view>

#include <utility>  // Asio 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio.hpp>

namespace sms::testing {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The Content-Length of a request head; 0 when it has none or it cannot be read.
std::size_t ContentLengthOf(std::string_view head) {
  std::size_t lineStart = head.find("\r\n");
  while (lineStart != std::string_view::npos && lineStart + 2 < head.size()) {
    lineStart += 2;
    const std::size_t lineEnd = head.find("\r\n", lineStart);
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), "Content-Length")) {
      try {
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

// Everything runs on the server's one thread, so the connections need no locking.
struct ScriptedServer::Engine {
  class Connection : public std::enable_shared_from_this<Connection> {
   public:
    Connection(ScriptedServer& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)) {}

    void Start() { ReadHead(); }

    void Close() {
      error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_both, ignored);
      socket_.close(ignored);
    }

   private:
    void ReadHead() {
      asio::async_read_until(socket_, asio::dynamic_buffer(buffer_), kHeadEnd,
                             [self = shared_from_this()](error_code error, std::size_t headSize) {
                               if (error) return self->Close();
                               self->ReadBody(headSize);
                             });
    }

    void ReadBody(std::size_t headSize) {
      const std::size_t requestSize =
          headSize + ContentLengthOf(std::string_view(buffer_).substr(0, headSize));
      const std::size_t missing = requestSize > buffer_.size() ? requestSize - buffer_.size() : 0;
      asio::async_read(socket_, asio::dynamic_buffer(buffer_), asio::transfer_exactly(missing),
                       [self = shared_from_this(), requestSize](error_code error, std::size_t) {
                         if (error) return self->Close();
                         self->Answer(requestSize);
                       });
    }

    void Answer(std::size_t requestSize) {
      std::string request = buffer_.substr(0, requestSize);
      buffer_.erase(0, requestSize);
      const ScriptStep& step = server_.StepFor(server_.RecordAndCount(std::move(request)));
      if (!step.answer) return WaitForPeerToClose();
      asio::async_write(socket_, asio::buffer(step.bytes),
                        [self = shared_from_this(), &step](error_code error, std::size_t) {
                          if (error || step.closeAfter) return self->Close();
                          self->ReadHead();
                        });
    }

    // A silent step holds the connection open until the client gives up.
    void WaitForPeerToClose() {
      socket_.async_read_some(asio::buffer(discard_),
                              [self = shared_from_this()](error_code error, std::size_t) {
                                if (error) return self->Close();
                                self->WaitForPeerToClose();
                              });
    }

    ScriptedServer& server_;
    tcp::socket socket_;
    std::string buffer_;
    char discard_[512];
  };

  explicit Engine(ScriptedServer& server)
      : server_(server),
        acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
        port_(acceptor_.local_endpoint().port()) {}

  void Accept() {
    acceptor_.async_accept([this](error_code error, tcp::socket socket) {
      if (error) return;  // the acceptor was closed
      server_.CountConnection();
      connections_.remove_if([](const std::weak_ptr<Connection>& c) { return c.expired(); });
      auto connection = std::make_shared<Connection>(server_, std::move(socket));
      connections_.push_back(connection);
      connection->Start();
      Accept();
    });
  }

  // Closing the sockets wakes a client that waits on a silent step, and ends every
  // pending operation; stop() then lets the thread return at once.
  void Stop() {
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
  std::list<std::weak_ptr<Connection>> connections_;
};

ScriptedServer::ScriptedServer(std::vector<ScriptStep> script)
    : script_(std::move(script)), engine_(std::make_unique<Engine>(*this)) {
  if (script_.empty()) throw std::invalid_argument("ScriptedServer needs at least one step");
  engine_->Accept();
  thread_ = std::thread([this] { engine_->io_.run(); });
}

namespace {
std::vector<ScriptStep> AnsweredAndClosed(std::vector<std::string> replies) {
  std::vector<ScriptStep> script;
  for (auto& reply : replies) script.push_back(ScriptStep{std::move(reply)});
  return script;
}
}  // namespace

ScriptedServer::ScriptedServer(std::vector<std::string> replies)
    : ScriptedServer(AnsweredAndClosed(std::move(replies))) {}

ScriptedServer::~ScriptedServer() {
  engine_->Stop();
  thread_.join();
}

std::uint16_t ScriptedServer::Port() const { return engine_->port_; }

std::string ScriptedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + path;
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
  const std::lock_guard lock(mutex_);
  ++connections_;
}

bool ScriptedServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return requestArrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t ScriptedServer::RecordAndCount(std::string request) {
  std::size_t number = 0;
  {
    const std::lock_guard lock(mutex_);
    number = requests_.size();
    requests_.push_back(std::move(request));
  }
  requestArrived_.notify_all();
  return number;
}

const ScriptStep& ScriptedServer::StepFor(std::size_t requestNumber) const {
  return script_[std::min(requestNumber, script_.size() - 1)];
}

std::string BodyOf(const std::string& rawRequest) {
  const std::size_t headEnd = rawRequest.find(kHeadEnd);
  return headEnd == std::string::npos ? std::string() : rawRequest.substr(headEnd + kHeadEnd.size());
}

}  // namespace sms::testing
