// Why an exchange failed, as its one-line detail says, for each class of failure, against
// real loopback servers; and the warning a batch send adds when no reply came.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "ExchangeFailure.h"
#include "HttpTransport.h"
#include "ServiceFixtures.h"
#include "SoapExchange.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::SettingsFor;
using testing::SoapEnvelopeOf;

using testing::kCreditRequest;

const std::string kBody = SoapEnvelopeOf("<r><v>ok</v></r>");

// Every "{peer}" in text becomes the server's "127.0.0.1:port".
std::string WithPeer(std::string text, const ScriptedServer& server) {
  const std::string peer = "127.0.0.1:" + std::to_string(server.Port());
  for (std::size_t at = text.find("{peer}"); at != std::string::npos; at = text.find("{peer}")) {
    // 6 is the length of "{peer}". The search starts again from the front after each replacement
    // and still ends, because the inserted address holds no "{peer}" itself.
    text.replace(at, 6, peer);
  }
  return text;
}

// Rows fill the members by position, so a row that sets a late member must also write those before
// it: OverTheSizeCap repeats the defaults false and 5s to reach its cap of 1000.
struct DetailCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages in
  // place of the struct's raw bytes.
  friend void PrintTo(const DetailCase& c, std::ostream* out) { *out << c.name; }
  std::vector<ScriptStep> script;
  std::string detail;
  // Expected value of requestSentWithoutReply(). It is true where no complete reply came, even if
  // a head or part of a body did; a full reply, or one refused for its form or size, leaves it
  // false.
  bool sentWithoutReply = false;
  // Rows with a server that falls silent lower this to 300 ms, which bounds their running time and
  // is also the number in their detail.
  std::chrono::milliseconds replyTimeout = 5s;
  // 64 MiB lies far above the replies sent here, so the cap matters only in rows that lower it.
  std::size_t maxReplyBytes = 64 * 1024 * 1024;
};

class FailureDetails : public ::testing::TestWithParam<DetailCase> {};

TEST_P(FailureDetails, SayWhyInOneLine) {
  ScriptedServer server(GetParam().script);
  ServiceSettings settings = SettingsFor(server, GetParam().replyTimeout);
  settings.maxReplyBytes = GetParam().maxReplyBytes;
  try {
    SoapExchange(kCreditRequest, settings);
    ADD_FAILURE() << "the exchange succeeded";
  } catch (const ExchangeFailure& failure) {
    EXPECT_EQ(failure.what(), WithPeer(GetParam().detail, server));
    EXPECT_EQ(failure.requestSentInFull(), GetParam().sentWithoutReply);
  }
}

// The fault text holds an escaped ampersand and a line break, so its row proves both conversions:
// "user &amp; the", newline, "password" must come out as "user & the password".
const std::string kFault = SoapEnvelopeOf(
    R"(<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang="en-US">The user &amp; the)"
    "\n"
    R"(password do not match</faultstring></s:Fault>)");
const std::string kBigBody = SoapEnvelopeOf("<r><v>" + std::string(5000, '1') + "</v></r>");

INSTANTIATE_TEST_SUITE_P(
    Table, FailureDetails,
    ::testing::Values(
        DetailCase{"SilentServer", {{"", false}}, "no reply within 300 ms; the request was sent in full",
                   true, 300ms},
        DetailCase{"HeadThenSilence",
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<s:", true, false}},
                   "the reply did not complete within 300 ms; the request was sent in full", true,
                   300ms},
        DetailCase{"ClosedWithoutReply", {{""}},
                   "the connection closed without a reply; the request was sent in full", true},
        DetailCase{"BodyCutShort",
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + kBody.substr(0, 20)}},
                   "the connection closed before the reply was complete; the request was sent in full",
                   true},
        // The fault's own text, on one line; nothing else of the fault is used.
        DetailCase{"ServerErrorWithFault", {{HttpReply(500, kFault)}},
                   "HTTP 500: The user & the password do not match"},
        DetailCase{"ServerErrorWithoutFault", {{HttpReply(500, "<html>oops</html>")}},
                   "HTTP 500 Internal Server Error"},
        DetailCase{"NotFound", {{HttpReply(404, kBody)}}, "HTTP 404 Not Found"},
        DetailCase{"RedirectNotFollowed",
                   {{"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"}},
                   "HTTP 302 Found; redirects are not followed"},
        DetailCase{"ReasonPhraseMadeOneLine",
                   {{"HTTP/1.1 503 Busy\t\xff now\r\nContent-Length: 0\r\n\r\n"}},
                   "HTTP 503 Busy ? now"},
        DetailCase{"NotHttp", {{"SSH-2.0-OpenSSH\r\n\r\n"}}, "the reply is not valid HTTP: bad version"},
        DetailCase{"OverTheSizeCap", {{HttpReply(200, kBigBody)}}, "the reply is over 1000 bytes",
                   false, 5s, 1000},
        // Refused on its announced length, before any of its body is read.
        DetailCase{"AnnouncedOverTheSizeCap",
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n", true, false}},
                   "the reply is over 1 MiB", false, 5s, 1024 * 1024},
        DetailCase{"EmptyReply", {{HttpReply(200, "")}}, "the reply is empty"},
        // A compressed body is not read as XML; the service did answer, so it may have acted.
        DetailCase{"GzipEncodedReply",
                   {{"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: gzip\r\n"
                     "Content-Length: 20\r\n\r\n" +
                     std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20)}},
                   "the reply's content encoding (gzip) is not supported; the request was sent in full",
                   true},
        DetailCase{"ListOfContentEncodings",
                   {{"HTTP/1.1 200 OK\r\nContent-Encoding:  deflate, br \r\n"
                     "Content-Length: " + std::to_string(kBody.size()) + "\r\n\r\n" + kBody}},
                   "the reply's content encoding (deflate, br) is not supported; the request was sent in full",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

ServiceSettings SettingsForUrl(const std::string& url) {
  ServiceSettings settings = BuiltInServiceSettings();
  settings.endpointUrl = url;
  settings.connectTimeout = 5s;
  settings.replyTimeout = 5s;
  return settings;
}

std::string DetailOf(const ServiceSettings& settings, const HostResolver& resolver = {}) {
  try {
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>", {}, {}, resolver);
  } catch (const ExchangeFailure& failure) {
    EXPECT_FALSE(failure.requestSentInFull());
    return failure.what();
  }
  return "no failure";
}

TEST(FailureDetails, NameTheRefusingPeer) {
  std::string url;
  std::string port;
  {
    // The server only lends a port number the system has just handed out; its URL and port are
    // copied out because it is gone after this block.
    ScriptedServer closed(std::vector<std::string>{""});
    url = closed.Url();
    port = std::to_string(closed.Port());
  }  // the port is free again and nothing listens on it
  EXPECT_EQ(DetailOf(SettingsForUrl(url)), "connection refused by 127.0.0.1:" + port);
}

// A listener whose accept queue is full drops further connection requests, so a connect to it
// waits as one to a dead host does.
class FullListener {
 public:
  FullListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The port stays 0, so bind picks a free one. getsockname then writes the real port into the
    // same struct, which the filler connects below depend on.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 0) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Fill the queue: these connections are never accepted.
    for (int& filler : fillers_) {
      // Non-blocking, because a blocking connect to the full queue would hang the constructor. On
      // Linux a backlog of 0 still admits one connection, so four attempts are more than enough to
      // fill it.
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  // The listener must outlive the call under test: once its socket is closed, a connect is refused
  // at once and no longer times out.
  ~FullListener() {
    for (int filler : fillers_) ::close(filler);
    ::close(socket_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  int socket_;
  std::uint16_t port_ = 0;
  int fillers_[4] = {};
};

TEST(FailureDetails, NameThePeerThatDidNotAnswerInTime) {
  const FullListener listener;
  ServiceSettings settings = SettingsForUrl("http://127.0.0.1:" + std::to_string(listener.Port()) +
                                            build_values::kServicePath);
  settings.connectTimeout = 300ms;
  EXPECT_EQ(DetailOf(settings),
            "no connection to 127.0.0.1:" + std::to_string(listener.Port()) + " within 300 ms");
}

TEST(FailureDetails, NameTheHostThatCannotBeResolved) {
  // No address plus an error text stands for a failed lookup; the text ends up in the detail after
  // the host. No real name server is asked.
  const HostResolver unknown = [](const std::string&, std::uint16_t) {
    return Resolution{{}, "Name or service not known"};
  };
  EXPECT_EQ(DetailOf(SettingsForUrl("http://sms.example/SendService.svc"), unknown),
            "cannot resolve host sms.example: Name or service not known");
}

TEST(FailureDetails, SayWhatIsWrongWithTheEndpoint) {
  EXPECT_EQ(DetailOf(SettingsForUrl("ftp://sms.example/SendService.svc")),
            "the endpoint is not an http:// or https:// URL");
  // Port 0 counts as malformed although it is a number.
  EXPECT_EQ(DetailOf(SettingsForUrl("http://sms.example:0/SendService.svc")),
            "the endpoint's port is malformed");
  EXPECT_EQ(DetailOf(SettingsForUrl("http:///SendService.svc")), "the endpoint has no host");
}

// A send that got no reply may have been accepted and charged: the detail says so.
TEST(FailureDetails, WarnThatAnUnansweredBatchMayHaveBeenAccepted) {
  ScriptedServer server({ScriptStep{"", false}});
  testing::RecordingContext recording(server, 300ms);
  std::int32_t batchSmsId = 7;
  EXPECT_EQ(TSendSmsWS::SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false, batchSmsId,
                                     recording.Context()),
            -1);
  // Fatal, because the next check indexes the first element.
  ASSERT_EQ(recording.Details().size(), 1u);
  EXPECT_EQ(recording.Details()[0],
            "no reply within 300 ms; the request was sent in full; the batch may have been "
            "accepted: check the sent messages before sending it again");
}

// The server did answer here, if only with an error, so the detail must be the bare status with no
// warning after it.
TEST(FailureDetails, WarnOfABatchOnlyWhenNoReplyCame) {
  ScriptedServer server(std::vector<std::string>{HttpReply(500, "")});
  testing::RecordingContext recording(server);
  std::int32_t batchSmsId = 7;
  TSendSmsWS::SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false, batchSmsId,
                           recording.Context());
  EXPECT_EQ(recording.Details(), std::vector<std::string>{"HTTP 500 Internal Server Error"});
}

// Same silent server and timeout as in the batch test, so only the operation can account for the
// missing warning.
TEST(FailureDetails, GiveNoBatchWarningForOtherOperations) {
  ScriptedServer server({ScriptStep{"", false}});
  testing::RecordingContext recording(server, 300ms);
  EXPECT_EQ(TSendSmsWS::GetCredit("u1", "p1", recording.Context()), 0.0);
  EXPECT_EQ(recording.Details(),
            std::vector<std::string>{"no reply within 300 ms; the request was sent in full"});
}

}  // namespace
}  // namespace sms
