// Each class of failed send, against real loopback servers, and whether it says the request
// went out in full: only a request that surely never reached the service whole is "not sent";
// everything that fails after its last byte is out may have been acted on, and says so in the
// one wording of that verdict.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include <smsdesk/Client.h>

#include "LoopbackSockets.h"
#include "ServiceFixtures.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::Element;
using testing::HttpReply;
using testing::OperationReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::SettingsFor;
using testing::SoapEnvelopeOf;
using testing::SoapReply;

constexpr char kSentInFull[] = "; the request was sent in full";

// Reads a little of the first request and resets the connection, so that a request larger
// than the socket buffers fails while it is being written.
class ResettingListener {
 public:
  ResettingListener() : socket_(test_support::ListenOnLoopback(port_)) {
    thread_ = std::thread([this] {
      const int connection = ::accept(socket_, nullptr, nullptr);
      if (connection < 0) return;
      char some[1024];
      (void)::recv(connection, some, sizeof some, 0);
      const linger reset{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(connection);
    });
  }
  ~ResettingListener() {
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    ::close(socket_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + build_values::kServicePath; }

 private:
  std::uint16_t port_ = 0;
  int socket_;
  std::thread thread_;
};

std::string SendReply(const std::string& code, const std::string& id) {
  return OperationReply("SendBatchSms", {Element("SendBatchSmsResult", code), Element("batchSmsId", id)});
}

struct SendFailureCase {
  const char* name;
  friend void PrintTo(const SendFailureCase& c, std::ostream* out) { *out << c.name; }
  std::vector<ScriptStep> script;
  FailureKind kind;
  bool requestSentInFull;
  std::string detailStart;
  std::function<void(ServiceSettings&)> adjust = {};
};

class SendFailureClasses : public ::testing::TestWithParam<SendFailureCase> {};

TEST_P(SendFailureClasses, SayWhetherTheServiceMayHaveActed) {
  const SendFailureCase& row = GetParam();
  ScriptedServer server(row.script);
  ServiceSettings settings = SettingsFor(server, 400ms);
  settings.maxReplyBytes = 64 * 1024;
  if (row.adjust) row.adjust(settings);
  const Client client(settings);
  const Outcome<SendResult> sent = client.SendBatchSms("u1", "p1", {"09120000001"}, "3000", "hi", false);
  ASSERT_FALSE(sent);
  const Failure& failure = sent.failure();
  EXPECT_EQ(failure.kind, row.kind) << FailureKindName(failure.kind) << ": " << failure.detail;
  EXPECT_EQ(failure.requestSentInFull, row.requestSentInFull) << failure.detail;
  EXPECT_TRUE(failure.detail.starts_with(row.detailStart)) << failure.detail;
  // One wording per verdict.
  const std::string maybe = std::string(kSentInFull) + "; " + kBatchMayHaveBeenAccepted;
  if (row.requestSentInFull) {
    EXPECT_TRUE(failure.detail.ends_with(maybe)) << failure.detail;
  } else {
    EXPECT_EQ(failure.detail.find("sent in full"), std::string::npos) << failure.detail;
    EXPECT_EQ(failure.detail.find("may have been accepted"), std::string::npos) << failure.detail;
  }
}

const std::string kFault = SoapEnvelopeOf(
    "<s:Fault><faultcode>s:Server</faultcode><faultstring>Busy</faultstring></s:Fault>");
const std::string kProxyPage =
    "<!DOCTYPE html><html><head><title>Gateway</title></head><body>Try later</body></html>";

INSTANTIATE_TEST_SUITE_P(
    Table, SendFailureClasses,
    ::testing::Values(
        // Surely not sent: the request never reached the service whole.
        SendFailureCase{"NameDidNotResolve", {{SendReply("0", "1")}}, FailureKind::NameLookup, false,
                        "cannot resolve host bad..name",
                        [](ServiceSettings& s) { s.endpointUrl = "http://bad..name:1/"; }},
        SendFailureCase{"ConnectionRefused", {{SendReply("0", "1")}}, FailureKind::Connect, false,
                        "connection refused by ",
                        [](ServiceSettings& s) {
                          const ScriptedServer closed(std::vector<std::string>{""});
                          s.endpointUrl = closed.Url();
                        }},
        // Maybe sent: the last byte went out, then anything at all came back, or nothing.
        SendFailureCase{"Status500", {{HttpReply(500, "")}}, FailureKind::HttpStatus, true, "HTTP 500"},
        SendFailureCase{"Status502", {{HttpReply(502, kProxyPage, "text/html")}}, FailureKind::HttpStatus, true,
                        "HTTP 502"},
        SendFailureCase{"Status503", {{HttpReply(503, "")}}, FailureKind::HttpStatus, true, "HTTP 503"},
        SendFailureCase{"Status504", {{HttpReply(504, "")}}, FailureKind::HttpStatus, true, "HTTP 504"},
        SendFailureCase{"SoapFault", {{HttpReply(500, kFault)}}, FailureKind::HttpStatus, true, "HTTP 500: Busy"},
        SendFailureCase{"ProxyPageWith200", {{HttpReply(200, kProxyPage, "text/html")}},
                        FailureKind::NotServiceReply, true, "the reply carries a document type declaration"},
        SendFailureCase{"NotXml", {{HttpReply(200, "OK")}}, FailureKind::NotServiceReply, true,
                        "the reply is not XML"},
        SendFailureCase{"NotTheServiceShape", {{SoapReply("<Other/>")}}, FailureKind::NotServiceReply, true,
                        "the reply has no node at s:Body/0/1"},
        SendFailureCase{"ContentLengthOverTheCap",
                        {{"HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", true, false}},
                        FailureKind::TooLarge, true, "the reply is over 64 KiB"},
        SendFailureCase{"HeadOver64KiB",
                        {{"HTTP/1.1 200 OK\r\nX-Padding: " + std::string(70 * 1024, 'p') + "\r\n\r\n"}},
                        FailureKind::TooLarge, true, "the reply's head is over 64 KiB"},
        SendFailureCase{"StartTagOver64KiB",
                        {{HttpReply(200, "<s:Envelope a=\"" + std::string(300 * 1024, 'a') + "\"/>")}},
                        FailureKind::TooLarge, true, "the reply has a start tag over 64 KiB",
                        [](ServiceSettings& s) { s.maxReplyBytes = 1024 * 1024; }},
        SendFailureCase{"BodyCutOff", {{"HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<s:Envelope"}},
                        FailureKind::Connect, true, "the connection closed before the reply was complete"},
        SendFailureCase{"UnsupportedEncoding",
                        {{"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd"}},
                        FailureKind::NotServiceReply, true, "the reply's content encoding (gzip)"},
        SendFailureCase{"NoReplyInTime", {{"", false}}, FailureKind::TimedOut, true, "no reply within 400 ms"},
        SendFailureCase{"ClosedWithoutReply", {{""}}, FailureKind::Connect, true,
                        "the connection closed without a reply"},
        // Values the client cannot hold are not the service's answer either.
        SendFailureCase{"AcceptedUnderAnIdPast32Bits", {{SendReply("0", "2147483648")}},
                        FailureKind::NotServiceReply, true,
                        "the reply accepts the batch under the id \"2147483648\", which is not a positive "
                        "32-bit integer"},
        SendFailureCase{"AcceptedUnderIdZero", {{SendReply("0", "0")}}, FailureKind::NotServiceReply, true,
                        "the reply accepts the batch under the id \"0\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The request's last byte never went: the service cannot have read it whole.
TEST(SendFailureClasses, AWriteCutOffBeforeTheLastByteIsSurelyNotSent) {
  const ResettingListener listener;
  ServiceSettings settings = BuiltInServiceSettings();
  settings.endpointUrl = listener.Url();
  settings.connectTimeout = 5s;
  settings.replyTimeout = 5s;
  const Client client(settings);
  // Far more than the socket buffers on both sides hold.
  const Outcome<SendResult> sent =
      client.SendBatchSms("u1", "p1", {"09120000001"}, "3000", std::string(32 * 1024 * 1024, 'x'), false);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.failure().kind, FailureKind::Connect) << sent.failure().detail;
  EXPECT_FALSE(sent.failure().requestSentInFull) << sent.failure().detail;
  EXPECT_EQ(sent.failure().detail.find("may have been accepted"), std::string::npos);
}

// Abandoned before anything went, a send surely did not go; once it went, it may have.
TEST(SendFailureClasses, AnAbandonedCallIsNotSentOnlyWhenNothingWent) {
  ScriptedServer server(std::vector<std::string>{SendReply("0", "1")});
  std::stop_source stop;
  stop.request_stop();
  const Client client(SettingsFor(server), {}, stop.get_token());
  const Outcome<SendResult> sent = client.SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.failure().kind, FailureKind::Abandoned);
  EXPECT_FALSE(sent.failure().requestSentInFull);
  EXPECT_EQ(sent.failure().detail, "the call was abandoned");
}

// A delivery page of more entries than asked is refused as it is read, not once it is whole.
TEST(DeliveryPageBound, APageOfMoreEntriesThanAskedIsNotTheServicesAnswer) {
  const std::vector<std::string> items(11, "0912");
  ScriptedServer server(std::vector<std::string>{testing::GetBatchDeliveryReply("0", items, items),
                                                 testing::GetBatchDeliveryReply("0", {"0912"}, {"1"})});
  const Client client(SettingsFor(server));
  const Outcome<DeliveryPage> over = client.GetBatchDelivery("u1", "p1", 987, 1, 10);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.failure().kind, FailureKind::NotServiceReply);
  EXPECT_EQ(over.failure().detail, std::string("the reply lists more than the 10 entries asked for") + kSentInFull);
  const Outcome<DeliveryPage> within = client.GetBatchDelivery("u1", "p1", 987, 1, 1);
  ASSERT_TRUE(within) << within.failure().detail;
  EXPECT_EQ(within.value().numbers, ArrayOfString{"0912"});
}

// A hostile page just under the reply cap is stopped at the entry past the count: its tree is
// never built, so the memory bound, set far below what the page would take, is never reached.
TEST(DeliveryPageBound, StopsReadingAtTheFirstEntryPastTheCount) {
  const std::vector<std::string> items(200'000, "09120000001");
  ScriptedServer server(std::vector<std::string>{testing::GetBatchDeliveryReply("0", items, items)});
  ServiceSettings settings = SettingsFor(server);
  settings.maxReplyMemory = 64 * 1024;
  const Client client(settings);
  const Outcome<DeliveryPage> over = client.GetBatchDelivery("u1", "p1", 987, 1, 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.failure().detail, std::string("the reply lists more than the 100 entries asked for") + kSentInFull);
}

}  // namespace
}  // namespace sms
