#include "HttpServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "BuildValues.h"
#include "ManualClock.h"
#include "SoapEndpoint.h"
#include "WireHelpers.h"

namespace sandbox {
namespace {

using namespace testing;

std::string Accounts() {
  return "account u1\n" + PasswordHashLine("secret-p1") +
         "\ncredit 100000\ntariff 1\ndaily-limit 100000\n"
         "line 30001 private active flash Main\n";
}

class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest()
      : service_(ParseAccounts(Accounts()), clock_),
        endpoint_(service_),
        server_(endpoint_, {"127.0.0.1", 0, std::chrono::milliseconds(200), 4}, [this](const EndpointAnswer& answer) {
          std::lock_guard lock(logMutex_);
          log_.push_back(answer);
        }) {}

  std::string Post(std::string_view operation, std::string_view parameters) {
    const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), operation,
                                                                   ClientEnvelope(operation, parameters)));
    EXPECT_TRUE(reply.closedByServer);
    return reply.bytes;
  }

  std::string SendParameters() const {
    return "<userName>u1</userName><password>secret-p1</password><fromNumber>30001</fromNumber>"
           "<toNumbers xmlns:a=\"" + std::string(build_values::kArraysNamespace) + "\">"
           "<a:string>0912</a:string><a:string>0935</a:string></toNumbers>"
           "<messageContent>hello</messageContent><isFlash>false</isFlash><batchSmsId/>";
  }

  ManualClock clock_;
  SmsService service_;
  SoapEndpoint endpoint_;
  std::mutex logMutex_;
  std::vector<EndpointAnswer> log_;
  HttpServer server_;
};

TEST_F(HttpServerTest, AnswersTheClientsRequestWithHttp11AndCloses) {
  const std::string reply = Post("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("Content-Type: text/xml; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
  const std::string body = BodyOf(reply);
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  const auto document = ParseXml(body);
  EXPECT_EQ(TextAt(document.get(), {0, 0}), "100000");
}

TEST_F(HttpServerTest, FaultTravelsAsHttp500) {
  const std::string reply = Post("GetCredit", "<userName>u1</userName>");
  EXPECT_EQ(reply.rfind("HTTP/1.1 500", 0), 0u) << reply;
  EXPECT_NE(BodyOf(reply).find("<s:Fault>"), std::string::npos);
}

TEST_F(HttpServerTest, WsdlIsServedOnGet) {
  const RawReply reply = Exchange(
      server_.Port(), "GET " + std::string(kEndpointPath) + "?wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_NE(ParseXml(BodyOf(reply.bytes)), nullptr);
}

TEST_F(HttpServerTest, RequestOverOneMebibyteIsRefused) {
  const std::string body(kMaxRequestBytes + 1, 'x');
  const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "GetCredit", body));
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 413", 0), 0u) << reply.bytes.substr(0, 200);
}

TEST_F(HttpServerTest, RequestOfExactlyOneMebibyteIsRead) {
  std::string envelope = ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  envelope += std::string(kMaxRequestBytes - envelope.size(), ' ');
  const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "GetCredit", envelope));
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200", 0), 0u) << reply.bytes.substr(0, 200);
}

TEST_F(HttpServerTest, StalledClientIsDropped) {
  // Half a request head, then silence: the server closes long before the client gives up.
  const RawReply reply = Exchange(server_.Port(), "POST " + std::string(kEndpointPath) + " HTTP/1.0\r\nContent-Le",
                                  std::chrono::seconds(30));
  EXPECT_TRUE(reply.closedByServer);
  EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(HttpServerTest, ConcurrentClientsLoseNoUpdate) {
  constexpr int kClients = 12;
  constexpr int kBatchesEach = 10;
  std::mutex idsMutex;
  std::set<std::string> batchIds;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int b = 0; b < kBatchesEach; ++b) {
        const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "SendBatchSms",
                                                                       ClientEnvelope("SendBatchSms", SendParameters())));
        const auto document = ParseXml(BodyOf(reply.bytes));
        std::lock_guard lock(idsMutex);
        if (TextAt(document.get(), {0, 0}) == "0") batchIds.insert(TextAt(document.get(), {0, 1}));
      }
    });
  }
  for (std::thread& client : clients) client.join();

  EXPECT_EQ(batchIds.size(), static_cast<std::size_t>(kClients * kBatchesEach));
  EXPECT_EQ(service_.GetCredit("u1", "secret-p1"), 100000 - kClients * kBatchesEach * 2);
}

TEST_F(HttpServerTest, LogNamesOperationUserAndResultButNoPassword) {
  Post("SendBatchSms", SendParameters());
  Post("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  std::lock_guard lock(logMutex_);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].operation, "SendBatchSms");
  EXPECT_EQ(log_[0].userName, "u1");
  EXPECT_EQ(log_[0].result, "0");
  for (const EndpointAnswer& entry : log_) {
    EXPECT_EQ((entry.operation + entry.userName + entry.result).find("secret"), std::string::npos);
  }
}

TEST(HttpServerPort, TakenPortIsReportedAtConstruction) {
  ManualClock clock;
  SmsService service(ParseAccounts(Accounts()), clock);
  SoapEndpoint endpoint(service);
  HttpServer first(endpoint, {"127.0.0.1", 0, std::chrono::seconds(1), 1}, nullptr);
  EXPECT_THROW(HttpServer(endpoint, {"127.0.0.1", first.Port(), std::chrono::seconds(1), 1}, nullptr),
               boost::system::system_error);
}

}  // namespace
}  // namespace sandbox
