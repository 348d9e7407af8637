/*
 * Runs the HTTP server on a loopback port and talks to it over raw sockets, so that status lines,
 * headers and the closing of the connection can be checked byte for byte. A test wraps parameters
 * in an envelope, wraps that in a request and sends it; the server passes it to the SOAP endpoint,
 * which calls the service, and the reply is cut into head and body and read as XML. One fixture
 * keeps a server running for the whole test, while the others keep only the service and endpoint
 * and let each test start a server with its own limits or certificates. Servers listen on port 0
 * and are asked for the real port afterwards.
 */
#include "HttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "BuildValues.h"
#include "ManualClock.h"
#include "SoapEndpoint.h"
#include "TestCertificates.h"
#include "WireHelpers.h"

namespace sandbox {
namespace {

using namespace testing;

// One account in the format of the accounts file, its password hashed when the test runs. At
// tariff 1 a one-part message costs 1 for each recipient, and the credit and daily limit are far
// above the 240 units the largest test spends.
std::string Accounts() {
  return "account u1\n" + PasswordHashLine("secret-p1") +
         "\ncredit 100000\ntariff 1\ndaily-limit 100000\n"
         "line 30001 private active flash Main\n";
}

// The server's callback writes to log_ while the test's own thread may read it, so both sides take
// logMutex_.
class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest()
      : service_(ParseAccounts(Accounts()), clock_),
        endpoint_(service_),
        server_(endpoint_, {"127.0.0.1", 0, std::chrono::seconds(10), 4}, [this](const EndpointAnswer& answer) {
          std::lock_guard lock(logMutex_);
          log_.push_back(answer);
        }) {}

  // Makes one request on a connection of its own and returns the whole reply, head included. The
  // request is HTTP/1.0, so the server must close after answering, and that is checked for each
  // call.
  std::string Post(std::string_view operation, std::string_view parameters) {
    const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), operation,
                                                                   ClientEnvelope(operation, parameters)));
    EXPECT_TRUE(reply.closedByServer);
    return reply.bytes;
  }

  // Two recipients, so a batch made from this costs 2. The numbers sit in the arrays namespace,
  // apart from the other parameters, and the empty batchSmsId stands for the value the service
  // fills in.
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
  // Declared last so that it is destroyed first, while the endpoint, the log and the mutex it uses
  // still exist.
  HttpServer server_;
};

TEST_F(HttpServerTest, AnswersTheClientsRequestWithHttp11AndCloses) {
  const std::string reply = Post("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  // With a start position of 0, rfind can match only at the very beginning, so this tests for a
  // prefix. The tests below use it the same way.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("Content-Type: text/xml; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
  const std::string body = BodyOf(reply);
  // The length must be that of the body actually received, in bytes.
  EXPECT_NE(reply.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  const auto document = ParseXml(body);
  EXPECT_EQ(TextAt(document.get(), {0, 0}), "100000");
}

// The service's clock, which the listing's times are on too, so a client can tell how far it is off.
TEST_F(HttpServerTest, EveryAnswerSaysTheServicesTimeInItsDateHeader) {
  ServerOptions options{"127.0.0.1", 0, std::chrono::seconds(10), 1};
  // The clock must be set before the server is built, since the options are handed over at
  // construction.
  options.clock = &clock_;
  HttpServer dated(endpoint_, options, {});
  // The first request has no password, which is answered with a fault, as FaultTravelsAsHttp500
  // shows, so the header is checked on failures and not just on a 200.
  for (const std::string_view operation : {"GetCredit", "NoSuchOperation"}) {
    const RawReply reply = Exchange(dated.Port(), ClientRequest(dated.Port(), operation,
                                                                 ClientEnvelope(operation, "<userName>u1</userName>")));
    // The manual clock stands still at this moment. The header is in GMT, without the four and a
    // half hours the service adds to the times in its listings.
    EXPECT_NE(reply.bytes.find("\r\nDate: Mon, 30 May 2016 07:04:22 GMT\r\n"), std::string::npos) << reply.bytes;
  }
  // Without a clock of its own, the system's.
  const std::string reply = Post("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  const auto date = reply.find("\r\nDate: ");
  ASSERT_NE(date, std::string::npos) << reply;
  // The marker "\r\nDate: " is 8 characters long, and the 16 after it, such as "Sun, 06 Nov 1994",
  // end with the year. The time of day is left out because it moves on between the reply and this
  // check.
  EXPECT_EQ(reply.substr(date + 8, 16), HttpDateText(std::chrono::system_clock::now()).substr(0, 16)) << reply;  // the day
}

TEST_F(HttpServerTest, FaultTravelsAsHttp500) {
  // The password is missing, which is a fault and not a result code, so it travels with status
  // 500.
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
  // One byte over the limit. The content does not matter: the size alone decides, with status 413.
  const std::string body(kMaxRequestBytes + 1, 'x');
  const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "GetCredit", body));
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 413", 0), 0u) << reply.bytes.substr(0, 200);
}

TEST_F(HttpServerTest, RequestOfExactlyOneMebibyteIsRead) {
  std::string envelope = ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  // Spaces after the closing tag are allowed in XML, so the padding brings the request to exactly
  // the limit while the document stays valid.
  envelope += std::string(kMaxRequestBytes - envelope.size(), ' ');
  // The idle timeout restarts with every byte that arrives, so a slow (sanitized) read of the
  // whole mebibyte is never cut short while bytes keep coming.
  const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "GetCredit", envelope));
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200", 0), 0u) << reply.bytes.substr(0, 200);
}

TEST_F(HttpServerTest, ClientThatExpectsToContinueIsToldTo) {
  const std::string body = ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>");
  RawConnection connection(server_.Port(), std::chrono::seconds(5));
  connection.Send("POST " + std::string(kEndpointPath) +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                  "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  // The body is held back until the interim answer has come. A server that waited for the body
  // first would leave both sides waiting until the five seconds run out.
  ASSERT_TRUE(connection.ReadUntil("\r\n\r\n")) << "no interim answer before the body";
  connection.Send(body);
  const RawReply reply = connection.ReadToClose();
  // The reply holds everything read on this connection, the interim answer included, so both
  // status lines appear in a row.
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", 0), 0u) << reply.bytes;
  // The inner BodyOf cuts off the interim answer and the outer one the head of the real answer.
  EXPECT_EQ(TextAt(ParseXml(BodyOf(BodyOf(reply.bytes))).get(), {0, 0}), "100000");
}

// A server with its own time limits, for the tests of those limits.
class HttpServerLimits : public ::testing::Test {
 protected:
  HttpServerLimits() : service_(ParseAccounts(Accounts()), clock_), endpoint_(service_) {}

  // The idle limit starts again with each byte that arrives, while the whole limit bounds the
  // request from start to end. The server refers to the fixture's endpoint_, so it must be gone
  // before the fixture is; the tests keep it in a local variable.
  std::unique_ptr<HttpServer> Serve(std::chrono::milliseconds idle, std::chrono::milliseconds whole) {
    ServerOptions options{"127.0.0.1", 0, idle, 2};
    options.requestTimeout = whole;
    return std::make_unique<HttpServer>(endpoint_, options, nullptr);
  }

  ManualClock clock_;
  SmsService service_;
  SoapEndpoint endpoint_;
};

// An HTTP/1.1 client keeps its connection for its next request; once it has sat idle past
// the keep-alive limit the server closes it. An HTTP/1.0 client's connection still closes
// after one answer, whatever it asks.
TEST_F(HttpServerLimits, KeepsAnHttp11ConnectionUntilItsIdleLimit) {
  ServerOptions options{"127.0.0.1", 0, std::chrono::seconds(10), 2};
  options.keepAliveIdle = std::chrono::milliseconds(300);
  const HttpServer server(endpoint_, options, nullptr);
  const std::string http10 =
      ClientRequest(server.Port(), "GetCredit",
                    ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>"));
  std::string http11 = http10;
  // The text replaced, " HTTP/1.0\r\n", is 11 characters long. Only the version differs between
  // the two requests, so any difference in behaviour comes from it.
  http11.replace(http11.find(" HTTP/1.0\r\n"), 11, " HTTP/1.1\r\n");

  // The client would wait 30 seconds, a hundred times the keep-alive limit of 300 ms, so it is the
  // server that ends the connection.
  RawConnection connection(server.Port(), std::chrono::seconds(30));
  // Both requests are sent before any answer is read, so the second may already be waiting when
  // the first is answered.
  for (int request = 0; request < 2; ++request) {
    ASSERT_TRUE(connection.Send(http11)) << "request " << request;
  }
  const RawReply kept = connection.ReadToClose();
  EXPECT_TRUE(kept.closedByServer) << "the idle limit did not end the connection";
  EXPECT_EQ(kept.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << kept.bytes;
  // The search starts at 1 to pass over the first status line at 0, so a match is a second answer.
  EXPECT_NE(kept.bytes.find("HTTP/1.1 200 OK\r\n", 1), std::string::npos) << "one answer only: " << kept.bytes;
  EXPECT_EQ(kept.bytes.find("Connection: close"), std::string::npos) << kept.bytes;

  // Two requests go out in one piece. The second must stay unanswered, because the connection ends
  // after the first.
  const RawReply once = Exchange(server.Port(), http10 + http10);
  EXPECT_TRUE(once.closedByServer);
  EXPECT_NE(once.bytes.find("Connection: close\r\n"), std::string::npos) << once.bytes;
  EXPECT_EQ(once.bytes.find("HTTP/1.1 200 OK\r\n", 1), std::string::npos) << "a second answer: " << once.bytes;
}

TEST_F(HttpServerLimits, StalledClientIsDropped) {
  // Half a request head, then silence: the server closes long before the client gives up.
  const auto server = Serve(std::chrono::milliseconds(200), std::chrono::seconds(60));
  // Of the three limits, 200 ms idle, 60 s for the request and 30 s for the client, only the idle
  // one can end this early. The server closes without sending an error answer.
  const RawReply reply = Exchange(server->Port(), "POST " + std::string(kEndpointPath) + " HTTP/1.0\r\nContent-Le",
                                  std::chrono::seconds(30));
  EXPECT_TRUE(reply.closedByServer);
  EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(HttpServerLimits, SlowClientThatKeepsSendingIsServed) {
  // Far longer in all than the idle timeout, but never quiet for more than a tenth of it.
  const auto server = Serve(std::chrono::milliseconds(1000), std::chrono::seconds(60));
  const std::string request =
      ClientRequest(server->Port(), "GetCredit",
                    ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>"));
  RawConnection connection(server->Port());
  const std::size_t pieces = 40;
  // Adding 1 after the division keeps the piece size above zero and the number of pieces at 40 or
  // fewer. At 60 ms each that is about 2.4 seconds in all, against an idle limit of one second.
  const std::size_t pieceSize = request.size() / pieces + 1;
  for (std::size_t at = 0; at < request.size(); at += pieceSize) {
    ASSERT_TRUE(connection.Send(std::string_view(request).substr(at, pieceSize))) << "dropped at byte " << at;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the client's pace, not a wait for the server
  }
  const RawReply reply = connection.ReadToClose();
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply.bytes;
}

TEST_F(HttpServerLimits, ClientThatNeverFinishesIsDroppedAtTheRequestTimeout) {
  // The limits are the other way round here: the client is never quiet for 10 seconds, so only the
  // 500 ms for the whole request can end it.
  const auto server = Serve(std::chrono::seconds(10), std::chrono::milliseconds(500));
  RawConnection connection(server->Port());
  connection.Send("POST " + std::string(kEndpointPath) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  // One header line every 20 ms keeps the connection busy; the client would go on for 10 s.
  bool dropped = false;
  for (int line = 0; line < 500 && !dropped; ++line) {
    // A send can still succeed just after the other side has closed, because it only hands bytes
    // to the system, so the connection is also asked whether it was closed.
    dropped = !connection.Send("X-Filler: " + std::to_string(line) + "\r\n") || connection.ClosedByServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the client's pace
  }
  EXPECT_TRUE(dropped);
}

// Twelve threads send ten batches each at the same time. A lost update would show in the credit,
// and an id given out twice would show in the set.
TEST_F(HttpServerTest, ConcurrentClientsLoseNoUpdate) {
  constexpr int kClients = 12;
  constexpr int kBatchesEach = 10;
  std::mutex idsMutex;
  std::set<std::string> batchIds;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      for (int b = 0; b < kBatchesEach; ++b) {
        // The exchange is made outside the lock. Holding idsMutex here would let only one client
        // send at a time, and the test would no longer overlap any requests.
        const RawReply reply = Exchange(server_.Port(), ClientRequest(server_.Port(), "SendBatchSms",
                                                                       ClientEnvelope("SendBatchSms", SendParameters())));
        const auto document = ParseXml(BodyOf(reply.bytes));
        std::lock_guard lock(idsMutex);
        // In the reply, {0, 0} is the result code and {0, 1} the batch id beside it. A refused
        // batch adds nothing, so it shows up as a missing id in the count below.
        if (TextAt(document.get(), {0, 0}) == "0") batchIds.insert(TextAt(document.get(), {0, 1}));
      }
    });
  }
  // The threads use the local variables by reference, so they must all have ended before those are
  // read or go out of scope.
  for (std::thread& client : clients) client.join();

  EXPECT_EQ(batchIds.size(), static_cast<std::size_t>(kClients * kBatchesEach));
  // 120 batches of two recipients cost 240, which leaves 99760.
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
    // "secret" is the start of the account's password, so a part of it in any of the three fields
    // would be found too.
    EXPECT_EQ((entry.operation + entry.userName + entry.result).find("secret"), std::string::npos);
  }
}

// The same server over TLS, with certificates made for this test run.
class HttpsServerTest : public ::testing::Test {
 protected:
  // The certificates are made once and shared by the tests of this suite, which only read them.
  // The pointer is null outside the suite's run.
  static void SetUpTestSuite() { certificates_ = new sms::testing::TestCertificates; }
  static void TearDownTestSuite() {
    delete certificates_;
    certificates_ = nullptr;
  }

  HttpsServerTest() : service_(ParseAccounts(Accounts()), clock_), endpoint_(service_) {}

  // Setting tls is what turns the server from plain HTTP to HTTPS; the rest is as for a plain
  // server.
  static ServerOptions TlsOptions(const sms::testing::CertificateFiles& files) {
    ServerOptions options{"127.0.0.1", 0, std::chrono::seconds(10), 2};
    options.tls = TlsFiles{files.certificate, files.key};
    return options;
  }

  static sms::testing::TestCertificates* certificates_;
  ManualClock clock_;
  SmsService service_;
  SoapEndpoint endpoint_;
};
sms::testing::TestCertificates* HttpsServerTest::certificates_ = nullptr;

TEST_F(HttpsServerTest, AnswersOverTlsAtAnHttpsAddress) {
  HttpServer server(endpoint_, TlsOptions(certificates_->Good()), nullptr);
  // The address follows the TLS setting: the scheme is https and the port is the one the system
  // chose.
  EXPECT_EQ(server.Url(), "https://127.0.0.1:" + std::to_string(server.Port()) + kEndpointPath);
  const RawReply reply = TlsExchange(
      server.Port(), certificates_->CaFile(),
      ClientRequest(server.Port(), "GetCredit",
                    ClientEnvelope("GetCredit", "<userName>u1</userName><password>secret-p1</password>")));
  EXPECT_TRUE(reply.closedByServer);
  ASSERT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply.bytes;
  EXPECT_EQ(TextAt(ParseXml(BodyOf(reply.bytes)).get(), {0, 0}), "100000");
}

TEST_F(HttpsServerTest, RefusesPlainHttpAndTlsBefore12) {
  HttpServer server(endpoint_, TlsOptions(certificates_->Good()), nullptr);
  const RawReply plain = Exchange(server.Port(), ClientRequest(server.Port(), "GetCredit", ""));
  EXPECT_TRUE(plain.closedByServer);
  // The server may send some bytes before closing, such as a TLS alert, but it must not answer in
  // plain HTTP.
  EXPECT_EQ(plain.bytes.find("HTTP/"), std::string::npos) << plain.bytes;
  EXPECT_FALSE(HandshakeSucceedsWithTls11(server.Port()));
  // The same server still serves a client that keeps to TLS 1.2 or newer.
  EXPECT_TRUE(TlsExchange(server.Port(), certificates_->CaFile(),
                          "GET " + std::string(kEndpointPath) + "?wsdl HTTP/1.0\r\n\r\n")
                  .closedByServer);
}

TEST_F(HttpsServerTest, UnusableCertificateOrKeyIsReportedAtConstruction) {
  const auto& good = certificates_->Good();
  const auto& other = certificates_->OtherHost();
  // The last case is the subtle one: both files are valid by themselves, and only checking the key
  // against the certificate finds that they do not belong together.
  const std::vector<std::pair<const char*, TlsFiles>> cases = {
      {"missing certificate", {certificates_->Directory() / "none.pem", good.key}},
      {"missing key", {good.certificate, certificates_->Directory() / "none.pem"}},
      {"key as certificate", {good.key, good.key}},
      {"certificate as key", {good.certificate, good.certificate}},
      {"key of another certificate", {good.certificate, other.key}},
  };
  for (const auto& [name, files] : cases) {
    ServerOptions options{"127.0.0.1", 0, std::chrono::seconds(1), 1};
    options.tls = files;
    // The constructor itself must throw, so that a bad file is known at the start and not when the
    // first client connects.
    EXPECT_THROW(HttpServer(endpoint_, options, nullptr), TlsSetupError) << name;
  }
}

TEST(HttpServerPort, TakenPortIsReportedAtConstruction) {
  ManualClock clock;
  SmsService service(ParseAccounts(Accounts()), clock);
  SoapEndpoint endpoint(service);
  // The first server takes any free port and must stay alive while the second one asks for that
  // same port.
  HttpServer first(endpoint, {"127.0.0.1", 0, std::chrono::seconds(1), 1}, nullptr);
  EXPECT_THROW(HttpServer(endpoint, {"127.0.0.1", first.Port(), std::chrono::seconds(1), 1}, nullptr),
               boost::system::system_error);
}

}  // namespace
}  // namespace sandbox
