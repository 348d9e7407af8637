// The HTTP exchange against a real loopback server: the exact request, reply framing,
// statuses, time and size limits.
#include "HttpTransport.h"

#include <gtest/gtest.h>

#include "ExchangeFailure.h"
#include "ServiceFixtures.h"
#include "SoapEnvelope.h"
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

TEST(HttpTransport, SendsExactlyTheRequestHeadThenTheBody) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  const ServiceSettings settings = SettingsFor(server);
  const std::string body = EnvelopeText(kCreditRequest, settings).Text();

  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), body), "<ok/>");

  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "POST " + std::string(build_values::kServicePath) + " HTTP/1.0\r\n"
            "Connection: keep-alive\r\n"
            "Content-Type: text/xml;charset=UTF-8\r\n"
            "Content-Length: " + std::to_string(body.size()) + "\r\n"
            "SOAPAction: \"" + build_values::kServiceNamespace + "ISendService/GetCredit\"\r\n"
            "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: smsdesk/" SMSDESK_VERSION "\r\n"
            "\r\n" + body);
  EXPECT_EQ(UserAgent(), "smsdesk/" SMSDESK_VERSION);
}

// The request line carries the path and query as written, and never the fragment.
TEST(HttpTransport, WritesThePathAndQueryExactlyAsInTheUrl) {
  // In the first case "%20" must be neither decoded nor escaped again; in the second everything
  // from the "#" on is dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"/svc/SendService.svc?wsdl&a=%20b", "POST /svc/SendService.svc?wsdl&a=%20b HTTP/1.0"},
      {"/svc/SendService.svc?a=1#section-2", "POST /svc/SendService.svc?a=1 HTTP/1.0"},
  };
  for (const auto& [path, requestLine] : cases) {
    ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
    ServiceSettings settings = SettingsFor(server);
    settings.endpointUrl = server.Url(path);
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>");
    ASSERT_EQ(server.Requests().size(), 1u);
    // Cuts the request at its first CRLF, which leaves the request line alone.
    EXPECT_EQ(server.Requests()[0].substr(0, server.Requests()[0].find("\r\n")), requestLine);
    // Searches the whole request, so a fragment that slipped into a header would be caught too.
    EXPECT_EQ(server.Requests()[0].find('#'), std::string::npos) << path;
  }
}

// The url is the input and the other members are what it must give. The target is path and query
// as sent in the request line; hostHeader names the port only when it is not the scheme's default.
struct UrlCase {
  const char* name;
  friend void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.name; }
  std::string url;
  std::string host;
  std::uint16_t port;
  std::string target;
  std::string hostHeader;
};

class EndpointUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(EndpointUrls, GiveHostPortTargetAndHostHeader) {
  const EndpointAddress address = ParseEndpointUrl(GetParam().url);
  EXPECT_EQ(address.host, GetParam().host);
  EXPECT_EQ(address.port, GetParam().port);
  EXPECT_EQ(address.target, GetParam().target);
  EXPECT_EQ(HostHeaderOf(address), GetParam().hostHeader);
}

// The default port depends on the scheme: 80 is left out of the header under http but shown under
// https, and 443 the other way round. A fragment ends the target even if it holds "?" or "/", so
// "?x=1#a?b/c" leaves "?x=1". A URL without a path gets "/". An IPv6 host loses its brackets for
// connecting and gets them back in the header.
INSTANTIATE_TEST_SUITE_P(
    Table, EndpointUrls,
    ::testing::Values(
        UrlCase{"LoopbackWithPort", "http://127.0.0.1:8731/SendService.svc", "127.0.0.1", 8731,
                "/SendService.svc", "127.0.0.1:8731"},
        UrlCase{"DefaultPortLeftOut", "http://sms.example/SendService.svc", "sms.example", 80,
                "/SendService.svc", "sms.example"},
        UrlCase{"Port80WrittenOut", "http://sms.example:80/SendService.svc", "sms.example", 80,
                "/SendService.svc", "sms.example"},
        UrlCase{"QueryKept", "http://h:8080/a/SendService.svc?x=1", "h", 8080,
                "/a/SendService.svc?x=1", "h:8080"},
        UrlCase{"FragmentNeverSent", "http://h:8080/SendService.svc#part", "h", 8080,
                "/SendService.svc", "h:8080"},
        UrlCase{"FragmentAfterQuery", "http://h/SendService.svc?x=1#a?b/c", "h", 80,
                "/SendService.svc?x=1", "h"},
        UrlCase{"FragmentRightAfterHost", "http://h:81#top", "h", 81, "/", "h:81"},
        UrlCase{"HttpsDefaultPortLeftOut", "https://sms.example/SendService.svc", "sms.example",
                443, "/SendService.svc", "sms.example"},
        UrlCase{"HttpsPort443WrittenOut", "https://sms.example:443/SendService.svc",
                "sms.example", 443, "/SendService.svc", "sms.example"},
        UrlCase{"HttpsPort80Shown", "https://sms.example:80/SendService.svc", "sms.example", 80,
                "/SendService.svc", "sms.example:80"},
        UrlCase{"HttpPort443Shown", "http://sms.example:443/SendService.svc", "sms.example", 443,
                "/SendService.svc", "sms.example:443"},
        UrlCase{"Ipv6LiteralBracketed", "https://[::1]:8443/SendService.svc", "::1", 8443,
                "/SendService.svc", "[::1]:8443"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the flag that the table does not compare. Table cases are registered as
// Table/EndpointUrls, so a plain TEST can share the suite's name.
TEST(EndpointUrls, TellTheSchemeApart) {
  EXPECT_FALSE(ParseEndpointUrl("http://sms.example/SendService.svc").secure);
  EXPECT_TRUE(ParseEndpointUrl("https://sms.example/SendService.svc").secure);
}

TEST(EndpointUrls, RefuseWhatIsNotHttpOrHttps) {
  EXPECT_THROW(ParseEndpointUrl("ftp://sms.example/SendService.svc"), ExchangeFailure);
  // Refused for the missing colon, whatever the case of the letters.
  EXPECT_THROW(ParseEndpointUrl("HTTPS//sms.example/SendService.svc"), ExchangeFailure);
  EXPECT_THROW(ParseEndpointUrl("sms.example/SendService.svc"), ExchangeFailure);
  // 99999 does not fit the 16-bit port, whose highest value is 65535; it must be refused and not
  // wrapped.
  EXPECT_THROW(ParseEndpointUrl("http://sms.example:99999/SendService.svc"), ExchangeFailure);
  EXPECT_THROW(ParseEndpointUrl(""), ExchangeFailure);
}

const std::string kBody = SoapEnvelopeOf("<r><v>ok</v></r>");

struct FramingCase {
  const char* name;
  friend void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }
  std::vector<ScriptStep> script;
  std::string expectedBody;
};

class ReplyFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ReplyFraming, GivesTheBodyBytes) {
  ScriptedServer server(GetParam().script);
  const ServiceSettings settings = SettingsFor(server);
  // Uses PostSoapRequest and not SoapExchange, so the bytes are compared before any XML parsing.
  // The ChunkSizeInHexLetters body is no XML and could not be tested otherwise.
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"),
            GetParam().expectedBody);
}

// Writes each chunk as its size in hex, CRLF, the data and CRLF, then the closing zero chunk. A
// chunk of 300 bytes and "!" give "12C", the 300 bytes, "1", "!" and "0". No chunk passed in may
// be empty, as its size of 0 would end the body early.
std::string Chunked(const std::vector<std::string>& chunks) {
  std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (const std::string& chunk : chunks) {
    char size[16];
    std::snprintf(size, sizeof size, "%zX", chunk.size());
    // The std::string around the CRLF makes the sum work: a char array and a literal cannot be
    // added.
    out += size + std::string("\r\n") + chunk + "\r\n";
  }
  return out + "0\r\n\r\n";
}

const std::string kLongChunk(300, 'z');  // a size written with letters in hex (12C)

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyFraming,
    ::testing::Values(
        FramingCase{"ContentLength", {{HttpReply(200, kBody)}}, kBody},
        FramingCase{"ContinueThenOk",
                    {{"HTTP/1.1 100 Continue\r\n\r\n" + HttpReply(200, kBody)}}, kBody},
        FramingCase{"TwoContinuesThenOk",
                    {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" +
                      HttpReply(200, kBody)}},
                    kBody},
        FramingCase{"CloseDelimited", {{"HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + kBody}},
                    kBody},
        FramingCase{"CloseDelimitedHttp11",
                    {{"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n" + kBody}},
                    kBody},
        FramingCase{"Chunked", {{Chunked({kBody.substr(0, 10), kBody.substr(10, 7), kBody.substr(17)})}},
                    kBody},
        FramingCase{"ChunkSizeInHexLetters", {{Chunked({kLongChunk, "!"})}}, kLongChunk + "!"},
        FramingCase{"LowerCaseHeaderNames",
                    {{"HTTP/1.1 200 OK\r\ncontent-type: text/xml\r\ncontent-length: " +
                      std::to_string(kBody.size()) + "\r\n\r\n" + kBody}},
                    kBody},
        FramingCase{"ServerKeepsTheConnectionOpen", {{HttpReply(200, kBody), true, false}}, kBody},
        FramingCase{"Accepted202", {{HttpReply(202, kBody)}}, kBody},
        FramingCase{"Status299", {{HttpReply(299, kBody)}}, kBody},
        FramingCase{"IdentityContentEncoding",
                    {{"HTTP/1.1 200 OK\r\nContent-Encoding: Identity\r\nContent-Length: " +
                      std::to_string(kBody.size()) + "\r\n\r\n" + kBody}},
                    kBody},
        FramingCase{"HeaderCharsetIgnored", {{HttpReply(200, kBody, "text/plain; charset=iso-8859-6")}},
                    kBody}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
  std::vector<ScriptStep> script;
  // Lowered only for servers that fall silent, where the test has to wait the whole time out.
  std::chrono::milliseconds replyTimeout = 5s;
};

class FailedExchanges : public ::testing::TestWithParam<FailureCase> {};

// Each failure is reported once, after exactly one request: nothing is retried or followed.
TEST_P(FailedExchanges, FailAfterOneRequest) {
  ScriptedServer server(GetParam().script);
  const ServiceSettings settings = SettingsFor(server, GetParam().replyTimeout);
  // SoapExchange is needed because some rows fail only after the transport is done: NotXml is a
  // well-formed 200 reply whose body cannot be parsed.
  EXPECT_THROW(SoapExchange(kCreditRequest, settings), ExchangeFailure);
  // The exception can reach the test before the server has recorded the request, so the count is
  // read only after this wait.
  EXPECT_TRUE(server.WaitForRequests(1, 5s));
  EXPECT_EQ(server.Requests().size(), 1u);
}

const std::string kFault =
    SoapEnvelopeOf(R"(<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang="en-US">bad</faultstring></s:Fault>)");

// The redirect row scripts a good reply as its second step: a client that followed the redirect
// would succeed, and the expected exception would be missing. Status 101 is not skipped as 100 is.
// NoContent and ZeroLength carry success statuses and still fail, because there is no body to
// read.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedExchanges,
    ::testing::Values(
        FailureCase{"ServerErrorWithFault", {{HttpReply(500, kFault)}}},
        FailureCase{"NotFound", {{HttpReply(404, kBody)}}},
        FailureCase{"RedirectNotFollowed",
                    {{"HTTP/1.1 302 Found\r\nLocation: /SendService.svc\r\nContent-Length: 0\r\n\r\n"},
                     {HttpReply(200, kBody)}}},
        FailureCase{"Status300", {{HttpReply(300, kBody)}}},
        FailureCase{"SwitchingProtocols", {{"HTTP/1.1 101 Switching Protocols\r\n\r\n"}}},
        FailureCase{"NoContent", {{"HTTP/1.1 204 No Content\r\n\r\n"}}},
        FailureCase{"ZeroLength", {{HttpReply(200, "")}}},
        FailureCase{"NotXml", {{HttpReply(200, "credit=12")}}},
        FailureCase{"NotHttp", {{"SSH-2.0-OpenSSH\r\n\r\n"}}},
        FailureCase{"ClosedWithoutReply", {{""}}},
        FailureCase{"BodyCutShort",
                    {{"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + kBody.substr(0, 20)}}},
        FailureCase{"SilentServer", {{"", false}}, 300ms},
        FailureCase{"HeadThenSilence", {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<s:", false}}, 300ms}),
    [](const auto& info) { return std::string(info.param.name); });

// Over 5000 bytes, so it exceeds the cap of 1000 and fits under a cap of twice its own size.
const std::string kBigBody = SoapEnvelopeOf("<r><v>" + std::string(5000, '1') + "</v></r>");

struct CapCase {
  const char* name;
  std::string reply;
  friend void PrintTo(const CapCase& c, std::ostream* out) { *out << c.name; }
};

class ReplyCap : public ::testing::TestWithParam<CapCase> {};

// The same reply passes under a cap that holds it, so the refusal is the cap's doing.
TEST_P(ReplyCap, RefusesOnlyAReplyLongerThanTheCap) {
  // The script's one reply serves both calls below, so the two differ in nothing but the cap.
  ScriptedServer server(std::vector<std::string>{GetParam().reply});
  ServiceSettings settings = SettingsFor(server);
  settings.maxReplyBytes = 2 * kBigBody.size();
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBigBody);
  settings.maxReplyBytes = 1000;
  EXPECT_THROW(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), ExchangeFailure);
}

// Each row makes the client learn the size in another way. Content-Length tells it in advance; the
// first chunk of 600 bytes still fits under 1000 and the second goes over; a close-delimited body
// gives no size, so the cap can act only while reading.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyCap,
    ::testing::Values(
        CapCase{"ContentLength", HttpReply(200, kBigBody)},
        CapCase{"Chunked", Chunked({kBigBody.substr(0, 600), kBigBody.substr(600)})},
        CapCase{"CloseDelimited", "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + kBigBody}),
    [](const auto& info) { return std::string(info.param.name); });

// A 200 reply whose head, status line to blank line, is exactly headBytes long.
std::string ReplyWithHeadOf(std::size_t headBytes, const std::string& body) {
  const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nX-Padding: ";
  const std::string end = "\r\n\r\n";
  // The padding fills whatever the fixed parts leave. For a body of 10 bytes the start is 48 bytes
  // and the end 4, so a head of 100 gets 48 times "p". headBytes must be at least the sum of the
  // fixed parts, or the unsigned subtraction wraps to a huge count.
  return start + std::string(headBytes - start.size() - end.size(), 'p') + end + body;
}

// The head limit is the documented one, far above the HTTP library's own 8 KiB.
TEST(HttpTransport, ReadsAReplyHeadUpToItsLimitAndNoFurther) {
  ScriptedServer server(std::vector<std::string>{ReplyWithHeadOf(64 * 1024, kBody),
                                                 ReplyWithHeadOf(64 * 1024 + 1, kBody)});
  const ServiceSettings settings = SettingsFor(server);
  ASSERT_EQ(settings.maxReplyHeadBytes, 64u * 1024u);
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), kBody);
  try {
    PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>");
    ADD_FAILURE() << "a head over the limit was read";
  } catch (const ExchangeFailure& failure) {
    EXPECT_STREQ(failure.what(), "the reply's head is over 64 KiB");
    EXPECT_FALSE(failure.requestSentInFull());
  }
}

TEST(HttpTransport, FailsWhenTheConnectionIsRefused) {
  std::string url;
  {
    ScriptedServer closed(std::vector<std::string>{""});
    url = closed.Url();
  }  // the port is free again and nothing listens on it
  ServiceSettings settings{};
  settings.endpointUrl = url;
  // Set by hand because these settings start out blank, and the SOAPAction value is built from the
  // namespace.
  settings.serviceNamespace = build_values::kServiceNamespace;
  settings.connectTimeout = 5s;
  settings.replyTimeout = 5s;
  settings.maxReplyBytes = 1024;
  EXPECT_THROW(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), ExchangeFailure);
}

TEST(HttpTransport, IgnoresProxyEnvironmentVariables) {
  // Two servers with different replies, so the returned body alone tells which one was reached.
  // The proxy is a working server: a client that obeyed the variables would get an answer, not an
  // error.
  ScriptedServer proxy(std::vector<std::string>{HttpReply(200, "<from-proxy/>")});
  ScriptedServer service(std::vector<std::string>{HttpReply(200, "<from-service/>")});
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  const testing::ScopedEnvironmentVariable lower("http_proxy", proxyUrl);
  const testing::ScopedEnvironmentVariable upper("HTTP_PROXY", proxyUrl);
  const testing::ScopedEnvironmentVariable all("all_proxy", proxyUrl);
  // Set as well, so that an exemption for the loopback address already in the environment cannot
  // make the test pass by itself.
  const testing::ScopedEnvironmentVariable none("no_proxy", "");

  const ServiceSettings settings = SettingsFor(service);
  EXPECT_EQ(PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>"), "<from-service/>");
  EXPECT_TRUE(proxy.Requests().empty());
}

TEST(SoapExchange, PostsTheEnvelopeAndParsesTheReply) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, kBody)});
  const ServiceSettings settings = SettingsFor(server);
  const ReplyDocument reply = SoapExchange(kCreditRequest, settings);
  EXPECT_EQ(ValueAt(reply, {0, 0}), "ok");
  EXPECT_EQ(server.LastRequestBody(), EnvelopeText(kCreditRequest, settings).Text());
  EXPECT_NE(server.Requests()[0].find(std::string("SOAPAction: \"") + build_values::kServiceNamespace +
                                      "ISendService/GetCredit\"\r\n"),
            std::string::npos);
}

TEST(SoapExchange, UsesANewConnectionForEveryExchange) {
  // The server would read a second request on the first connection; the client must not send one.
  ScriptedServer server({ScriptStep{HttpReply(200, kBody), true, false}});
  const ServiceSettings settings = SettingsFor(server);
  EXPECT_EQ(ValueAt(SoapExchange(kCreditRequest, settings), {0, 0}), "ok");
  EXPECT_EQ(ValueAt(SoapExchange(kCreditRequest, settings), {0, 0}), "ok");
  EXPECT_EQ(server.Requests().size(), 2u);
  // Two requests alone would not prove the point, as a reused connection also gives two; the
  // connection count tells them apart.
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

}  // namespace
}  // namespace sms
