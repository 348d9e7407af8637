// Keep-alive against loopback servers: a kept connection carries the next call, one the server
// has closed while idle is left for a new one, a reply without Content-Length ends its
// connection, and a request that went out in full is never sent again.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <smsdesk/Client.h>
#include <string>
#include <thread>

#include "ConnectionPool.h"
#include "ExchangeFailure.h"
#include "HttpTransport.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"
#include "SoapEnvelope.h"

namespace sms {
namespace {

using testing::HttpReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::SettingsFor;

const std::string kBody = testing::SoapEnvelopeOf("<r><v>ok</v></r>");

ServiceSettings KeepAliveSettings(const ScriptedServer& server) {
  ServiceSettings settings = SettingsFor(server);
  settings.keepAlive = true;
  return settings;
}

std::string Post(const ServiceSettings& settings, ConnectionPool& pool) {
  return PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>", {}, {}, {}, &pool);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(KeepAlive, TheNextCallGoesOnTheConnectionKeptFromTheLast) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody), true, false}});
  const ServiceSettings settings = KeepAliveSettings(server);
  ConnectionPool pool;

  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(Post(settings, pool), kBody);

  EXPECT_EQ(server.ConnectionCount(), 1u);
  ASSERT_EQ(server.Requests().size(), 3u);
  for (const std::string& request : server.Requests()) {
    EXPECT_TRUE(StartsWith(request, "POST " + std::string(build_values::kServicePath) + " HTTP/1.1\r\n")) << request;
  }
}

// Off, the default: each call is HTTP/1.0 on a connection of its own, pool or not.
TEST(KeepAlive, OffEveryCallHasAConnectionOfItsOwn) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody), true, false}});
  ServiceSettings settings = SettingsFor(server);
  ASSERT_FALSE(settings.keepAlive);
  ConnectionPool pool;

  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(pool.IdleCount(), 0u);
  ASSERT_TRUE(server.WaitForConnections(2, std::chrono::seconds(5)));
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_TRUE(StartsWith(server.Requests()[1], "POST " + std::string(build_values::kServicePath) + " HTTP/1.0\r\n"));
}

TEST(KeepAlive, AClientsCallsShareItsConnections) {
  const std::string credit =
      testing::OperationReply("GetCredit", {testing::Element("GetCreditResult", "12.5")});
  ScriptedServer server({ScriptStep{credit, true, false}});
  const Client client(KeepAliveSettings(server));
  for (int call = 0; call < 3; ++call) {
    const Outcome<double> outcome = client.GetCredit("u", "p");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.value(), 12.5);
  }
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

// Without Content-Length the reply ends where the connection does: nothing is left to keep.
TEST(KeepAlive, AReplyWithoutContentLengthEndsItsConnection) {
  const std::string closeDelimited = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + kBody;
  ScriptedServer server({ScriptStep{closeDelimited, true, true}});
  const ServiceSettings settings = KeepAliveSettings(server);
  ConnectionPool pool;

  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST(KeepAlive, AReplySayingCloseEndsItsConnection) {
  const std::string closing = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
  ScriptedServer server({ScriptStep{closing, true, true}});
  const ServiceSettings settings = KeepAliveSettings(server);
  ConnectionPool pool;

  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

// The kept connection takes the second request in full and closes without a word: the
// service may have acted, so the call fails as sent without reply and nothing goes again.
TEST(KeepAlive, ARequestThatWentOutInFullIsNeverSentAgain) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody), true, false}, ScriptStep{"", true, true}});
  const ServiceSettings settings = KeepAliveSettings(server);
  ConnectionPool pool;
  ASSERT_EQ(Post(settings, pool), kBody);

  try {
    Post(settings, pool);
    ADD_FAILURE() << "a reply came from a server that closed without one";
  } catch (const ExchangeFailure& failure) {
    EXPECT_TRUE(failure.requestSentInFull()) << failure.what();
    EXPECT_EQ(std::string(failure.what()), "the connection closed without a reply; the request was sent in full");
  }
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

// A server of one reply per connection that says when each connection is closed, so a test
// can call again only once the close has reached the client.
class ClosingServer {
 public:
  ClosingServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ClosingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + build_values::kServicePath; }

  bool WaitForCloses(std::size_t count) {
    std::unique_lock lock(mutex_);
    return closed_.wait_for(lock, std::chrono::seconds(10), [&] { return closes_ >= count; });
  }
  std::size_t Closes() {
    const std::lock_guard lock(mutex_);
    return closes_;
  }

 private:
  void Serve() {
    for (;;) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string request;
      char block[4096];
      // The client's requests here are a head and a 4-byte body.
      while (request.find("\r\n\r\n") == std::string::npos || request.size() < request.find("\r\n\r\n") + 8) {
        const ssize_t got = ::recv(connection, block, sizeof block, 0);
        if (got <= 0) break;
        request.append(block, static_cast<std::size_t>(got));
      }
      const std::string reply = HttpReply(200, kBody);
      (void)!::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(connection);
      const std::lock_guard lock(mutex_);
      ++closes_;
      closed_.notify_all();
    }
  }

  int listener_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable closed_;
  std::size_t closes_ = 0;
  std::thread thread_;
};

// The reply left the connection fit to keep, then the server closed it while it sat idle: the
// next call sees that before sending and goes on a new connection.
TEST(KeepAlive, AConnectionTheServerClosedWhileIdleIsLeftForANewOne) {
  ClosingServer server;
  ServiceSettings settings = BuiltInServiceSettings();
  settings.endpointUrl = server.Url();
  settings.keepAlive = true;
  ConnectionPool pool;

  EXPECT_EQ(Post(settings, pool), kBody);
  EXPECT_EQ(pool.IdleCount(), 1u);
  ASSERT_TRUE(server.WaitForCloses(1));
  EXPECT_EQ(Post(settings, pool), kBody);
  ASSERT_TRUE(server.WaitForCloses(2));
}

}  // namespace
}  // namespace sms
