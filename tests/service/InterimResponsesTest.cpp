// Interim (1xx) responses from hostile loopback servers: however many come, and however
// fast, the whole reply keeps one head limit and one deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "ExchangeFailure.h"
#include "HttpTransport.h"
#include "ServiceFixtures.h"
#include "StopSignal.h"
#include "TcpConnection.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;

constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr char kEarlyHints[] = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";

// What the server writes once it has read the request head: `interim` `repeat` times
// (without end when repeat is 0) with `pause` between writes, then `final` and a close.
struct Stream {
  std::string interim;
  std::size_t repeat = 0;
  std::chrono::milliseconds pause{0};
  std::string final = {};
};

// One connection on 127.0.0.1 at an ephemeral port, answered by a Stream on its own thread.
// The stream ends when the client goes away; closing the server ends it too.
class StreamingServer {
 public:
  explicit StreamingServer(Stream stream) : stream_(std::move(stream)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~StreamingServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);  // wakes an accept that never got its client
    const int connection = connection_.load();
    if (connection >= 0) ::shutdown(connection, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  StreamingServer(const StreamingServer&) = delete;
  StreamingServer& operator=(const StreamingServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + build_values::kServicePath;
  }

 private:
  void Serve() {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    connection_ = connection;
    if (!stopping_ && ReadRequestHead(connection)) WriteStream(connection);
    connection_ = -1;
    ::close(connection);
  }

  static bool ReadRequestHead(int connection) {
    std::string head;
    char block[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t received = ::recv(connection, block, sizeof block, 0);
      if (received <= 0) return false;
      head.append(block, static_cast<std::size_t>(received));
    }
    return true;
  }

  static bool WriteAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t written = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (written <= 0) return false;
      sent += static_cast<std::size_t>(written);
    }
    return true;
  }

  void WriteStream(int connection) {
    // Without a pause, many interim responses go out in one write, as fast as the client reads.
    std::string burst = stream_.interim;
    if (stream_.pause == 0ms && stream_.repeat == 0) {
      while (burst.size() < 64 * 1024) burst += stream_.interim;
    }
    for (std::size_t written = 0; stream_.repeat == 0 || written < stream_.repeat; ++written) {
      if (stopping_ || !WriteAll(connection, burst)) return;
      if (stream_.pause > 0ms) std::this_thread::sleep_for(stream_.pause);
    }
    WriteAll(connection, stream_.final);
  }

  const Stream stream_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> connection_{-1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct InterimCase {
  const char* name;
  friend void PrintTo(const InterimCase& c, std::ostream* out) { *out << c.name; }
  Stream stream;
  std::size_t maxReplyHeadBytes = 64 * 1024;
  // The body returned, or else the start of the failure's detail.
  std::optional<std::string> body = {};
  std::string failure = {};
};

class InterimResponses : public ::testing::TestWithParam<InterimCase> {};

TEST_P(InterimResponses, KeepTheWholeReplyWithinItsHeadLimitAndDeadline) {
  const InterimCase& row = GetParam();
  StreamingServer server(row.stream);
  ServiceSettings settings = BuiltInServiceSettings();
  settings.endpointUrl = server.Url();
  settings.connectTimeout = 5s;
  settings.replyTimeout = 300ms;
  settings.maxReplyHeadBytes = row.maxReplyHeadBytes;
  try {
    const std::string body = PostSoapRequest(settings, "\"urn:test/Op\"", "<x/>");
    ASSERT_TRUE(row.body.has_value()) << "returned a body: " << body;
    EXPECT_EQ(body, *row.body);
  } catch (const ExchangeFailure& failure) {
    ASSERT_FALSE(row.body.has_value()) << failure.what();
    EXPECT_EQ(std::string(failure.what()).substr(0, row.failure.size()), row.failure) << failure.what();
  }
}

std::string Times(std::size_t count, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

const std::string kBody = testing::SoapEnvelopeOf("<r><v>ok</v></r>");
const std::string kReply = HttpReply(200, kBody);
const std::size_t kContinueBytes = std::string(kContinue).size();

INSTANTIATE_TEST_SUITE_P(
    Table, InterimResponses,
    ::testing::Values(
        InterimCase{.name = "ContinueThenReply",
                    .stream = {.interim = kContinue, .repeat = 1, .final = kReply},
                    .body = kBody},
        InterimCase{.name = "EarlyHintsThenReply",
                    .stream = {.interim = kEarlyHints, .repeat = 1, .final = kReply},
                    .body = kBody},
        InterimCase{.name = "EveryKindOfInterimThenReply",
                    .stream = {.interim = std::string(kContinue) + "HTTP/1.1 102 Processing\r\n\r\n" +
                                          kEarlyHints + "HTTP/1.1 199 Whatever\r\n\r\n",
                               .repeat = 3,
                               .final = kReply},
                    .body = kBody},
        // Interim heads that each fit but together pass the limit, then a reply that would fit.
        InterimCase{.name = "InterimHeadsAddUpToTheLimit",
                    .stream = {.interim = Times(10, kContinue), .repeat = 1, .final = kReply},
                    .maxReplyHeadBytes = 10 * kContinueBytes + 40,
                    .failure = "the reply's head, with its 10 interim responses, is over "},
        InterimCase{.name = "InterimHeadsJustWithinTheLimit",
                    .stream = {.interim = Times(10, kContinue), .repeat = 1, .final = kReply},
                    .maxReplyHeadBytes = 10 * kContinueBytes + kReply.size() - kBody.size(),
                    .body = kBody},
        InterimCase{.name = "FastContinueStream",
                    .stream = {.interim = kContinue},
                    .failure = "the reply's head, with its "},
        InterimCase{.name = "FastEarlyHintsStream",
                    .stream = {.interim = kEarlyHints},
                    .failure = "the reply's head, with its "},
        // With a head limit out of reach, the deadline ends a stream that never pauses.
        InterimCase{.name = "FastStreamUnderAHugeHeadLimit",
                    .stream = {.interim = kContinue},
                    .maxReplyHeadBytes = std::size_t{1} << 40,
                    .failure = "the reply did not complete within 300 ms"},
        InterimCase{.name = "SlowContinueStream",
                    .stream = {.interim = kContinue, .pause = 10ms},
                    .failure = "the reply did not complete within 300 ms"},
        InterimCase{.name = "SwitchingProtocolsIsNotInterim",
                    .stream = {.interim = "HTTP/1.1 101 Switching Protocols\r\n\r\n", .repeat = 1, .final = kReply},
                    .failure = "HTTP 101 Switching Protocols"}),
    [](const auto& info) { return std::string(info.param.name); });

// A peer that keeps the socket full gives no wait a chance to see the time: reading and
// waiting both look at the deadline themselves.
TEST(TcpConnection, NeitherReadsNorWaitsPastTheDeadlineWhileBytesKeepComing) {
  StreamingServer server(Stream{.interim = kContinue});
  const StopSignal stop{std::stop_token{}};
  const Deadline later = std::chrono::steady_clock::now() + 5s;
  TcpConnection connection =
      TcpConnection::Open(LiteralAddress("127.0.0.1", server.Port()), later, 5s, "peer", stop);
  boost::system::error_code error;
  connection.Write({"POST / HTTP/1.0\r\n\r\n"}, later, error);
  ASSERT_FALSE(error);
  char block[4096];
  ASSERT_GT(connection.Read(block, sizeof block, later, error), 0u);  // the stream has started
  ASSERT_FALSE(error);

  const Deadline past = std::chrono::steady_clock::now() - 1ms;
  EXPECT_EQ(connection.WaitFor(POLLIN, past), TcpConnection::Wait::kTimedOut);
  EXPECT_EQ(connection.Read(block, sizeof block, past, error), 0u);
  EXPECT_EQ(error, boost::asio::error::timed_out);
}

}  // namespace
}  // namespace sms
