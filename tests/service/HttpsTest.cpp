// https:// endpoints against real TLS servers on loopback, with a throwaway CA and
// certificates made for the test: the same request as over HTTP, a verified call for every
// operation against the sandbox, and each bad certificate refused with its own detail
// before anything is sent.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

#include <atomic>
#include <future>
#include <stop_token>
#include <memory>

#include "ExchangeFailure.h"
#include "HttpServer.h"
#include "HttpTransport.h"
#include "ManualClock.h"
#include "ServiceFixtures.h"
#include "SoapEnvelope.h"
#include "TestCertificates.h"
#include "TlsClientContext.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::CertificateFiles;
using testing::HttpReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::ServerTls;
using testing::SettingsFor;
using testing::TestCertificates;

// The server certificates and the CA file that clients are told to trust come from this one shared
// set, so pointing trustedCaFile at CaFile() is enough for the Good and GoodRsa certificates to
// verify.
const TestCertificates& Certificates() { return testing::SharedTestCertificates(); }

// Leaves the TLS 1.2 suite list at its default; the cipher suite tests build their ServerTls by
// hand to fill it in.
ServerTls TlsOf(const CertificateFiles& files) { return {files.certificate, files.key}; }

// The server's URL with another host name in it.
std::string UrlWithHost(const ScriptedServer& server, const std::string& host) {
  // Only the host changes. The port stays that of the running server, so the client reaches the
  // same loopback listener but checks the certificate against the name given here.
  return "https://" + host + ":" + std::to_string(server.Port()) + build_values::kServicePath;
}

// Used both as the scripted reply's body and as the expected result, so each comparison also shows
// that PostSoapRequest returns the body without the HTTP head.
const std::string kBody = testing::SoapEnvelopeOf("<r><v>ok</v></r>");

TEST(Https, SendsExactlyTheRequestOfHttpOverAVerifiedConnection) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}}, TlsOf(Certificates().Good()));
  ServiceSettings settings = SettingsFor(server);
  settings.trustedCaFile = Certificates().CaFile().string();
  const std::string body = "<x/>";

  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), body), kBody);
  // An assertion rather than an expectation: with no recorded request, the index below would read
  // past the end.
  ASSERT_EQ(server.Requests().size(), 1u);
  // The request is compared as one string, so the order of the headers, their spelling and the
  // blank line all count. Content-Length is 4 because the body "<x/>" has four bytes.
  EXPECT_EQ(server.Requests()[0],
            "POST " + std::string(build_values::kServicePath) + " HTTP/1.0\r\n"
            "Connection: keep-alive\r\n"
            "Content-Type: text/xml;charset=UTF-8\r\n"
            "Content-Length: 4\r\n"
            "SOAPAction: \"" + build_values::kServiceNamespace + "ISendService/GetCredit\"\r\n"
            "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: smsdesk/" SMSDESK_VERSION "\r\n"
            "\r\n" + body);
}

// The program keeps one TLS context: the second call to a server resumes the session the first
// was given, where a context of its own per call would shake hands in full every time.
TEST(Https, ASecondCallToTheSameServerResumesTheFirstCallsSession) {
  // The script's single step answers both calls below.
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}}, TlsOf(Certificates().Good()));
  ServiceSettings settings = SettingsFor(server);
  settings.trustedCaFile = Certificates().CaFile().string();
  const std::shared_ptr<TlsClientContext> context = TlsClientContext::ForProgram(settings.trustedCaFile);
  // The context outlives a single test and other tests in the process may have resumed sessions
  // already, so the checks compare with this starting count, not with zero.
  const std::size_t resumedBefore = context->ResumedHandshakes();

  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
  // The first call to this server has no session to resume, so the count must stay put. Without
  // this check, a resumption counted too early could be taken for the second call's.
  EXPECT_EQ(context->ResumedHandshakes(), resumedBefore);
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
  EXPECT_EQ(context->ResumedHandshakes(), resumedBefore + 1);
  // Two connections show that the second call opened a new one and resumed its session there,
  // instead of sending its request over the first connection.
  EXPECT_EQ(server.ConnectionCount(), 2u);
  EXPECT_EQ(TlsClientContext::ForProgram(settings.trustedCaFile), context);
}

// The name goes out as SNI and is matched against the certificate's DNS name.
TEST(Https, VerifiesAHostNameAsWellAsAnAddress) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}}, TlsOf(Certificates().Good()));
  ServiceSettings settings = SettingsFor(server);
  settings.trustedCaFile = Certificates().CaFile().string();
  settings.endpointUrl = UrlWithHost(server, TestCertificates::kHostName);
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The leading and trailing line breaks make this match a whole header line, so the name must
  // appear with its port and nothing else.
  EXPECT_NE(server.Requests()[0].find("\r\nHost: localhost:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos);
}

// The system's store is a hashed directory of CA certificates, as Debian's ca-certificates
// keeps /etc/ssl/certs; OpenSSL reads SSL_CERT_DIR in its place. A CA put there is trusted
// with no trustedCaFile at all.
TEST(Https, TrustsTheSystemStore) {
  std::FILE* file = std::fopen(Certificates().CaFile().c_str(), "r");
  ASSERT_NE(file, nullptr);
  X509* ca = PEM_read_X509(file, nullptr, nullptr, nullptr);
  // Closed before the certificate is checked, so a failed parse does not leave the file open.
  std::fclose(file);
  ASSERT_NE(ca, nullptr);
  char hashName[16];
  // OpenSSL finds a CA in such a directory by file name: the subject's hash as eight hex digits,
  // then a dot and a counter, 0 for the first certificate with that hash. That makes ten
  // characters and a terminator, which fit the 16-byte buffer.
  std::snprintf(hashName, sizeof hashName, "%08lx.0", X509_subject_name_hash(ca));
  X509_free(ca);
  const std::filesystem::path store = Certificates().Directory() / "system-store";
  std::filesystem::create_directories(store);
  // The directory belongs to the shared certificate set, so a repeated run in one process can find
  // the copy already there; overwriting keeps that from being an error.
  std::filesystem::copy_file(Certificates().CaFile(), store / hashName,
                             std::filesystem::copy_options::overwrite_existing);
  // Must be set before the call below, which is when the client needs the system's store.
  const testing::ScopedEnvironmentVariable storeDirectory("SSL_CERT_DIR", store.string());

  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}}, TlsOf(Certificates().Good()));
  const ServiceSettings settings = SettingsFor(server);
  // Guards the point of the test: with a CA file set, the call could succeed without the system's
  // store.
  ASSERT_TRUE(settings.trustedCaFile.empty());
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
}

// One row of the refusal table: which certificate the server shows, what the client trusts, which
// host it asks for and the exact failure text expected.
struct CertificateCase {
  const char* name;
  friend void PrintTo(const CertificateCase& c, std::ostream* out) { *out << c.name; }
  // A pointer to the getter, not the files themselves, so building the table does not create any
  // certificates; the test body calls it on the shared set.
  const CertificateFiles& (TestCertificates::*served)() const;
  // When false, trustedCaFile stays as SettingsFor left it and the test CA is unknown to the
  // client.
  bool trustTheTestCa;
  std::string host;
  std::string detail;
};

class RefusedCertificates : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(RefusedCertificates, FailWithTheirOwnDetailAndNothingSent) {
  const CertificateCase& row = GetParam();
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}},
                        TlsOf((Certificates().*row.served)()));
  ServiceSettings settings = SettingsFor(server);
  if (row.trustTheTestCa) settings.trustedCaFile = Certificates().CaFile().string();
  settings.endpointUrl = UrlWithHost(server, row.host);
  try {
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>");
    // Records the failure without leaving the test, so the connection and request checks below
    // still run.
    ADD_FAILURE() << "the certificate was accepted";
  } catch (const ExchangeFailure& failure) {
    EXPECT_EQ(failure.what(), row.detail);
    // Tells a caller that the server cannot have received the whole request, which matters for an
    // operation that must not be done twice.
    EXPECT_FALSE(failure.requestSentInFull());
  }
  // The client did connect, so the refusal came from the handshake and not from a failed connect;
  // exactly one also means that it was not tried again.
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_TRUE(server.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCertificates,
    ::testing::Values(
        CertificateCase{"Expired", &TestCertificates::Expired, true, "127.0.0.1",
                        "certificate has expired"},
        CertificateCase{"ForAnotherAddress", &TestCertificates::OtherHost, true, "127.0.0.1",
                        "certificate is for another host than 127.0.0.1"},
        CertificateCase{"ForAnotherName", &TestCertificates::OtherHost, true, "localhost",
                        "certificate is for another host than localhost"},
        CertificateCase{"UnknownIssuer", &TestCertificates::UnknownIssuer, true, "127.0.0.1",
                        "certificate not trusted: unable to get local issuer certificate"},
        // Only the system's trust store: a private CA is not in it.
        CertificateCase{"PrivateCaNotTrusted", &TestCertificates::Good, false, "127.0.0.1",
                        "certificate not trusted: unable to get local issuer certificate"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SuiteCase {
  const char* name;
  friend void PrintTo(const SuiteCase& c, std::ostream* out) { *out << c.name; }
  const CertificateFiles& (TestCertificates::*served)() const;
  std::string tls12CipherSuites;  // all the server offers, over TLS 1.2 at most
  bool accepted;
};

class Tls12CipherSuites : public ::testing::TestWithParam<SuiteCase> {};

// The same server certificate with other suites is accepted, so a refusal is the suites' doing.
TEST_P(Tls12CipherSuites, AreAcceptedOnlyWithForwardSecrecyAndAuthenticatedEncryption) {
  const SuiteCase& row = GetParam();
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}},
                        ServerTls{(Certificates().*row.served)().certificate,
                                  (Certificates().*row.served)().key, row.tls12CipherSuites});
  ServiceSettings settings = SettingsFor(server);
  settings.trustedCaFile = Certificates().CaFile().string();
  try {
    EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
    // Reached only when the call did not throw, so a row that should be refused fails here with
    // the suites that got through.
    EXPECT_TRUE(row.accepted) << "a server offering only " << row.tls12CipherSuites << " was accepted";
  } catch (const ExchangeFailure& failure) {
    EXPECT_FALSE(row.accepted) << failure.what();
    // Built at run time because the message holds the server's port. It is also compared for a row
    // that should have been accepted, where the line above has already failed.
    EXPECT_EQ(failure.what(), "TLS handshake with 127.0.0.1:" + std::to_string(server.Port()) +
                                  " failed: no cipher suite in common; the server may offer only weak "
                                  "ones (without forward secrecy or authenticated encryption), which "
                                  "are refused");
    EXPECT_TRUE(server.Requests().empty());
  }
}

// The certificate's key has to fit the suite: RSA suites need GoodRsa and ECDSA suites need Good,
// or the handshake would fail for that reason alone. AES128-GCM-SHA256 has authenticated
// encryption but no forward secrecy, and ECDHE-RSA-AES128-SHA the reverse; both are refused, and
// only suites with both properties pass.
INSTANTIATE_TEST_SUITE_P(
    Table, Tls12CipherSuites,
    ::testing::Values(
        SuiteCase{"RsaKeyExchangeCbcSha1", &TestCertificates::GoodRsa, "AES128-SHA:AES256-SHA", false},
        SuiteCase{"RsaKeyExchangeGcm", &TestCertificates::GoodRsa, "AES128-GCM-SHA256", false},
        SuiteCase{"ForwardSecretCbcSha1", &TestCertificates::GoodRsa, "ECDHE-RSA-AES128-SHA", false},
        SuiteCase{"ForwardSecretCbcSha1Ecdsa", &TestCertificates::Good, "ECDHE-ECDSA-AES256-SHA", false},
        SuiteCase{"ForwardSecretGcm", &TestCertificates::GoodRsa, "ECDHE-RSA-AES128-GCM-SHA256", true},
        SuiteCase{"ForwardSecretChaCha20", &TestCertificates::Good, "ECDHE-ECDSA-CHACHA20-POLY1305", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that accepts the connection and never speaks: the connect timeout ends the wait.
TEST(Https, BoundsTheHandshakeByTheConnectTimeout) {
  ScriptedServer silent({ScriptStep{"", false}});
  ServiceSettings settings = SettingsFor(silent);
  // The silent server has no TLS files, so the https URL is set by hand; the client then starts a
  // handshake that gets no answer.
  settings.endpointUrl = UrlWithHost(silent, "127.0.0.1");
  // Short enough to keep the test quick, and repeated in the expected message as "within 300 ms".
  settings.connectTimeout = 300ms;
  try {
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>");
    ADD_FAILURE() << "a silent server completed a handshake";
  } catch (const ExchangeFailure& failure) {
    EXPECT_EQ(failure.what(),
              "no TLS handshake with 127.0.0.1:" + std::to_string(silent.Port()) + " within 300 ms");
  }
  EXPECT_TRUE(silent.Requests().empty());
}

TEST(Https, AStopEndsAHandshakeUnderWay) {
  ScriptedServer silent({ScriptStep{"", false}});
  ServiceSettings settings = SettingsFor(silent);
  settings.endpointUrl = UrlWithHost(silent, "127.0.0.1");
  settings.connectTimeout = 10min;  // only the stop can end the call in time
  std::stop_source stop;
  // The async policy forces a separate thread; a deferred call would not start until get(). The
  // future is declared after the settings and the stop source, so its destructor waits for the
  // thread before the objects captured by reference go away.
  std::future<std::string> detail = std::async(std::launch::async, [&] {
    try {
      PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>", {}, stop.get_token());
    } catch (const ExchangeFailure& failure) {
      return std::string(failure.what());
    }
    return std::string("no failure");
  });
  // Once the server has the connection the client is in its handshake.
  ASSERT_TRUE(silent.WaitForConnections(1, 10s));
  stop.request_stop();
  // Ready within ten seconds, against a connect timeout of ten minutes, so the stop and not the
  // timeout ended the call.
  ASSERT_EQ(detail.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(detail.get(), "the call was abandoned");
}

TEST(Https, SaysWhenTheTrustedCaFileCannotBeRead) {
  ScriptedServer server({ScriptStep{HttpReply(200, kBody)}}, TlsOf(Certificates().Good()));
  ServiceSettings settings = SettingsFor(server);
  settings.trustedCaFile = (Certificates().Directory() / "missing.pem").string();
  try {
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>");
    ADD_FAILURE() << "a missing CA file was not noticed";
  } catch (const ExchangeFailure& failure) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the reason after the colon is left open.
    EXPECT_EQ(std::string(failure.what()).rfind("cannot read the trusted CA file " +
                                                     settings.trustedCaFile + ": ",
                                                 0),
              0u)
        << failure.what();
  }
  EXPECT_TRUE(server.Requests().empty());
}

// The sandbox over HTTPS, with the test CA trusted: every operation is a verified call.
class SandboxOverHttps : public ::testing::Test {
 protected:
  // The members depend on each other in declaration order: the service uses the clock, the
  // endpoint the service and the server the endpoint. Reordering them would pass references to
  // objects not yet built.
  SandboxOverHttps()
      : service_(sandbox::LoadAccounts(SANDBOX_DEMO_ACCOUNTS), clock_),
        endpoint_(service_),
        server_(endpoint_, TlsOptions(), [this](const sandbox::EndpointAnswer&) { ++answered_; }) {
    settings_ = BuiltInServiceSettings();
    // Taken from the running server, since its port is not known until it has started.
    settings_.endpointUrl = server_.Url();
    settings_.trustedCaFile = Certificates().CaFile().string();
  }

  static sandbox::ServerOptions TlsOptions() {
    sandbox::ServerOptions options;
    // Port 0 lets the system choose a free port, so test runs side by side do not collide.
    options.port = 0;
    options.threads = 1;
    options.tls = sandbox::TlsFiles{Certificates().Good().certificate, Certificates().Good().key};
    return options;
  }

  ServiceContext Context() {
    // The callback holds a pointer to the fixture, so a context must not outlive it. Tests that
    // change settings_ do so before calling this.
    return {settings_, [this](const ExchangeFailureReport& report) { details_.push_back(report.detail); }};
  }

  sandbox::testing::ManualClock clock_;
  sandbox::SmsService service_;
  sandbox::SoapEndpoint endpoint_;
  // Atomic because the server's callback counts while the test reads. Declared before server_, so
  // it exists before the first answer and is destroyed after the server.
  std::atomic<int> answered_{0};
  sandbox::HttpServer server_;
  ServiceSettings settings_;
  std::vector<std::string> details_;
};

TEST_F(SandboxOverHttps, ServesEveryOperationOverAVerifiedConnection) {
  ASSERT_EQ(server_.Url().rfind("https://", 0), 0u);
  const ServiceContext context = Context();
  EXPECT_EQ(TSendSmsWS::GetCredit("demo", "demo-pass", context), 5000);
  EXPECT_EQ(TSendSmsWS::GetInboxCount("demo", "demo-pass", true, context), 3);
  // A value no successful send should leave, so the check for a positive id below shows that the
  // call wrote one.
  std::int32_t batchId = -100;
  EXPECT_EQ(TSendSmsWS::SendBatchSms("demo", "demo-pass", {"09121234567"}, "30001234", "سلام",
                                     false, batchId, context),
            0);
  EXPECT_GT(batchId, 0);
  // Moves the sandbox's time on by hand between sending and asking for delivery, with no real
  // waiting.
  clock_.Advance(std::chrono::minutes(2));
  ArrayOfString numbers;
  ArrayOfInteger states;
  EXPECT_EQ(TSendSmsWS::GetBatchDelivery("demo", "demo-pass", batchId, numbers, states, 1, 10, context),
            0);
  EXPECT_EQ(numbers, ArrayOfString{"09121234567"});
  ArrayOfMessageInfoRec messages;
  TSendSmsWS::GetMessages("demo", "demo-pass", 2, {"30001234"}, 1, 10, messages, context);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Content, "سلام");
  // The text after the check is evaluated only when it fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(details_.empty()) << details_.front();
  // One answer for each of the five calls above, so none was repeated or answered without reaching
  // the sandbox.
  EXPECT_EQ(answered_, 5);
}

TEST_F(SandboxOverHttps, RefusesThePrivateCaWhenItIsNotTrusted) {
  settings_.trustedCaFile.clear();
  // At this level a failed exchange does not throw: the call returns 0.0 and the reason goes to
  // the context's callback, so the detail is what tells a failure from an empty account.
  EXPECT_EQ(TSendSmsWS::GetCredit("demo", "demo-pass", Context()), 0.0);
  EXPECT_EQ(details_, std::vector<std::string>{
                          "certificate not trusted: unable to get local issuer certificate"});
  // The handshake failed before the request was sent, so the endpoint had nothing to answer.
  EXPECT_EQ(answered_, 0);
}

}  // namespace
}  // namespace sms
