// The scripted server itself, driven by a plain blocking client.
#include "ScriptedServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>  // Asio 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio.hpp>

namespace sms::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Uses only blocking calls, so io_ never has to be run. A failed connect, Send or ReadExactly
// throws and so fails the test.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  }

  void Send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }

  std::string ReadExactly(std::size_t size) {
    // The string is sized first because asio::buffer writes into existing bytes and does not grow
    // it.
    std::string bytes(size, '\0');
    asio::read(socket_, asio::buffer(bytes));
    return bytes;
  }

  // Everything up to the server's close.
  std::string ReadToEnd() {
    std::string bytes;
    boost::system::error_code error;
    asio::read(socket_, asio::dynamic_buffer(bytes), error);
    // Only an orderly close gives eof; a reset connection would fail here.
    EXPECT_EQ(error, asio::error::eof);
    return bytes;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
};

// The declared length must match "hello", 5 bytes: a larger one would leave the server waiting, a
// smaller one would leave bytes over for the next request.
const std::string kRequest =
    "POST /SendService.svc HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello";

TEST(ScriptedServer, RecordsTheWholeRequestThenAnswersAndCloses) {
  ScriptedServer server(std::vector<std::string>{"reply bytes"});
  RawClient client(server.Port());
  // The lower-case header name checks that case is ignored, and the body in two pieces checks that
  // the server waits for all of it.
  client.Send("POST /SendService.svc HTTP/1.0\r\ncontent-length: 5\r\n\r\n");
  client.Send("hel");
  client.Send("lo");
  EXPECT_EQ(client.ReadToEnd(), "reply bytes");
  // No wait is needed: the server records a request before it writes the answer the client has
  // just read.
  EXPECT_EQ(server.Requests(),
            std::vector<std::string>{"POST /SendService.svc HTTP/1.0\r\ncontent-length: 5\r\n\r\nhello"});
  EXPECT_EQ(server.LastRequestBody(), "hello");
}

TEST(ScriptedServer, PlaysOneStepPerConnectionAndRepeatsTheLast) {
  ScriptedServer server(std::vector<std::string>{"first", "second"});
  // Three connections meet two steps, so the third is given the last step again.
  for (const char* expected : {"first", "second", "second"}) {
    RawClient client(server.Port());
    client.Send(kRequest);
    EXPECT_EQ(client.ReadToEnd(), expected);
  }
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.ConnectionCount(), 3u);
}

TEST(ScriptedServer, KeepsTheConnectionForAFurtherRequestWhenAsked) {
  ScriptedServer server({ScriptStep{"one", true, false}, ScriptStep{"two"}});
  RawClient client(server.Port());
  client.Send(kRequest);
  // This step leaves the connection open, so the client reads a known count; reading to the end
  // would block.
  EXPECT_EQ(client.ReadExactly(3), "one");
  client.Send(kRequest);
  EXPECT_EQ(client.ReadToEnd(), "two");
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(ScriptedServer, RestartPlaysTheNewScriptOnTheSamePortAndForgetsThePast) {
  ScriptedServer server(std::vector<std::string>{"old"});
  const std::uint16_t port = server.Port();
  {
    RawClient client(port);
    client.Send(kRequest);
    EXPECT_EQ(client.ReadToEnd(), "old");
  }
  // Both counts go back to zero, so the next request is number 0 again and gets "new, first".
  server.Restart({ScriptStep{"new, first"}, ScriptStep{"new, then"}});
  EXPECT_EQ(server.Port(), port);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(server.ConnectionCount(), 0u);
  for (const char* expected : {"new, first", "new, then"}) {
    RawClient client(port);
    client.Send(kRequest);
    EXPECT_EQ(client.ReadToEnd(), expected);
  }
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(ScriptedServer, TheNextRequestOnAnOpenConnectionFollowsTheRestartedScript) {
  ScriptedServer server({ScriptStep{"kept", true, false}, ScriptStep{"then"}});
  RawClient client(server.Port());
  client.Send(kRequest);
  EXPECT_EQ(client.ReadExactly(4), "kept");
  // The connection is idle but still open. Its next request is number 0 of the new script, so it
  // gets that script's only step, not "then".
  server.Restart({ScriptStep{"after the restart"}});
  client.Send(kRequest);
  EXPECT_EQ(client.ReadToEnd(), "after the restart");
  // An empty script is refused, as no request could be given a step.
  EXPECT_THROW(server.Restart({}), std::invalid_argument);
}

TEST(ScriptedServer, ShutsDownPromptlyWhileAStepHoldsAClientWaiting) {
  // The second field is answer, so this step reads the request and never writes.
  auto server = std::make_unique<ScriptedServer>(std::vector<ScriptStep>{{"", false}});
  RawClient client(server->Port());
  client.Send(kRequest);
  // Makes sure the server has read the request and reached the silent step before it is destroyed.
  ASSERT_TRUE(server->WaitForRequests(1, std::chrono::seconds(10)));
  server.reset();  // would hang here if the silent connection kept the thread alive
  // The client, which outlives the server, sees the connection end without a reply byte.
  EXPECT_EQ(client.ReadToEnd(), "");
}

TEST(ScriptedServer, UrlNamesTheLoopbackPortAndPath) {
  ScriptedServer server(std::vector<std::string>{"x"});
  EXPECT_NE(server.Port(), 0);
  EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(server.Port()) + build_values::kServicePath);
  EXPECT_EQ(server.LastRequestBody(), "");
}

TEST(CannedReplies, FrameTheBodyByItsLength) {
  // "oops" is four bytes, hence the Content-Length of 4.
  EXPECT_EQ(HttpReply(500, "oops", "text/plain"),
            "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
            "Content-Length: 4\r\n\r\noops");
  EXPECT_EQ(SoapReply("<x/>"),
            HttpReply(200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<s:Body><x/></s:Body></s:Envelope>"));
}

}  // namespace
}  // namespace sms::testing
