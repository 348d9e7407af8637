#include "SoapEndpoint.h"
#include "SoapReply.h"

#include <gtest/gtest.h>

#include <string>

#include "BuildValues.h"
#include "ManualClock.h"
#include "WireHelpers.h"

namespace sandbox {
namespace {

using namespace testing;

std::string Accounts() {
  return "account u1\n" + PasswordHashLine("p1") +
         "\nuser-id 7\ncredit 1234.5\ntariff 12.5\n"
         "line 30001 private active flash خط اصلی\n"
         "received 0912 30001 read a<b & c\n";
}

using build_values::kArraysNamespace;
using build_values::kServiceNamespace;

// The double quotes are part of the SOAPAction header's value. The WSDL test uses the same text,
// where they serve as the quotes of the attribute.
std::string SoapActionFor(std::string_view operation) {
  return "\"" + std::string(kServiceNamespace) + "ISendService/" + std::string(operation) + "\"";
}

class SoapEndpointTest : public ::testing::Test {
 protected:
  SoapEndpointTest() : service_(ParseAccounts(Accounts()), clock_), endpoint_(service_) {}

  // The braces hold the method, path, host, SOAPAction value and body, in that order.
  EndpointAnswer Post(std::string_view operation, std::string_view parameters) {
    return endpoint_.Handle({"POST", kEndpointPath, "127.0.0.1:8731", SoapActionFor(operation),
                             ClientEnvelope(operation, parameters)});
  }

  // Asserts a successful answer and parses it.
  XmlDocument Reply(const EndpointAnswer& answer) {
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so don't
    // compile in a function that returns one. The body is printed on failure, to show a fault's
    // text.
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    XmlDocument document = ParseXml(answer.body);
    EXPECT_NE(document, nullptr) << answer.body;
    return document;
  }

  // Sends one short message and returns the batch id, the second child of the response. If that
  // isn't a number, std::stoi throws and the calling test fails.
  std::int32_t SendOne(std::string_view to) {
    const auto reply = Reply(Post("SendBatchSms",
                                  "<userName>u1</userName><password>p1</password><fromNumber>30001</fromNumber>"
                                  "<toNumbers xmlns:a=\"" + std::string(kArraysNamespace) + "\"><a:string>" + std::string(to) +
                                      "</a:string></toNumbers><messageContent>hi</messageContent>"
                                      "<isFlash>false</isFlash><batchSmsId/>"));
    return std::stoi(TextAt(reply.get(), {0, 1}));
  }

  // The order of these members matters: they are constructed as declared, and each is passed to
  // the constructor of the next.
  ManualClock clock_;
  SmsService service_;
  SoapEndpoint endpoint_;
};

TEST_F(SoapEndpointTest, CreditReplyIsTheResponseElementWithItsResultFirst) {
  const EndpointAnswer answer = Post("GetCredit", "<userName>u1</userName><password>p1</password>");
  const auto reply = Reply(answer);
  // Position 0 means that the reply starts with the envelope itself, with no XML declaration or
  // white space before it.
  EXPECT_EQ(answer.body.find("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"), 0u);
  const xmlNode* response = NodeAt(reply.get(), {0});
  EXPECT_EQ(LocalName(response), "GetCreditResponse");
  EXPECT_EQ(NamespaceOf(response), kServiceNamespace);
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 0})), "GetCreditResult");
  EXPECT_EQ(TextAt(reply.get(), {0, 0}), "1234.5");
  EXPECT_EQ(answer.operation, "GetCredit");
  EXPECT_EQ(answer.userName, "u1");
  EXPECT_EQ(answer.result, "1234.5");
}

double CreditOf(SoapEndpoint& endpoint) {
  const auto answer = endpoint.Handle({"POST", kEndpointPath, "127.0.0.1:8731", SoapActionFor("GetCredit"),
                                       ClientEnvelope("GetCredit", "<userName>u1</userName><password>p1</password>")});
  return std::stod(TextAt(ParseXml(answer.body).get(), {0, 0}));
}

struct DropCase {
  const char* name;
  DropRates rates;
  bool acted;
};

void PrintTo(const DropCase& row, std::ostream* out) { *out << row.name; }

class DroppedSend : public SoapEndpointTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedSend, ClosesWithoutAReplyHavingActedOrNot) {
  DroppedExchanges drops(GetParam().rates);
  SoapEndpoint dropping(service_, &drops);
  const EndpointAnswer answer = dropping.Handle(
      {"POST", kEndpointPath, "127.0.0.1:8731", SoapActionFor("SendBatchSms"),
       ClientEnvelope("SendBatchSms",
                      "<userName>u1</userName><password>p1</password><fromNumber>30001</fromNumber>"
                      "<toNumbers xmlns:a=\"" + std::string(kArraysNamespace) +
                          "\"><a:string>0912</a:string></toNumbers><messageContent>hi</messageContent>"
                          "<isFlash>false</isFlash><batchSmsId/>")});
  EXPECT_TRUE(answer.closeWithoutReply);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(CreditOf(dropping), GetParam().acted ? 1234.5 - 12.5 : 1234.5) << "other operations are not dropped";
}

INSTANTIATE_TEST_SUITE_P(Modes, DroppedSend,
                         ::testing::Values(DropCase{"Request", {1, 0, 7}, false}, DropCase{"Reply", {0, 1, 7}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  FailAs failAs;
  int status;
  std::string contentType;
  bool raw;  // bytes that are not a whole HTTP answer
};

void PrintTo(const BrokenCase& row, std::ostream* out) { *out << row.name; }

class FailedAfterActing : public SoapEndpointTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(FailedAfterActing, ActsOnTheBatchThenAnswersWhatIsNotTheServicesReply) {
  DroppedExchanges failing({0, 0, 7, 1, GetParam().failAs});
  SoapEndpoint endpoint(service_, &failing);
  const EndpointAnswer answer = endpoint.Handle(
      {"POST", kEndpointPath, "127.0.0.1:8731", SoapActionFor("SendBatchSms"),
       ClientEnvelope("SendBatchSms",
                      "<userName>u1</userName><password>p1</password><fromNumber>30001</fromNumber>"
                      "<toNumbers xmlns:a=\"" + std::string(kArraysNamespace) +
                          "\"><a:string>0912</a:string></toNumbers><messageContent>hi</messageContent>"
                          "<isFlash>false</isFlash><batchSmsId/>")});
  EXPECT_FALSE(answer.closeWithoutReply);
  EXPECT_EQ(CreditOf(endpoint), 1234.5 - 12.5) << "acted on, and other operations answer as ever";
  if (GetParam().raw) {
    EXPECT_TRUE(answer.rawReply.starts_with("HTTP/1.1 200 OK\r\n")) << answer.rawReply;
    const std::size_t headEnd = answer.rawReply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    const std::string head = answer.rawReply.substr(0, headEnd);
    const std::size_t lengthAt = head.find("Content-Length: ");
    ASSERT_NE(lengthAt, std::string::npos);
    const std::uint64_t announced = std::stoull(head.substr(lengthAt + 16));
    EXPECT_LT(answer.rawReply.size() - headEnd - 4, announced) << "less than announced comes";
  } else {
    EXPECT_EQ(answer.rawReply, "");
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(answer.contentType, GetParam().contentType);
    EXPECT_EQ(answer.body.find("<s:Envelope"), std::string::npos) << answer.body;
  }
  EXPECT_NE(answer.result.find("answered as"), std::string::npos) << "the log says what was done";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedAfterActing,
                         ::testing::Values(BrokenCase{"Http500", FailAs::Http500, 500, "text/html; charset=utf-8", false},
                                           BrokenCase{"Html", FailAs::Html, 200, "text/html; charset=utf-8", false},
                                           BrokenCase{"Oversize", FailAs::Oversize, 200, "", true},
                                           BrokenCase{"Cut", FailAs::Cut, 200, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The seed repeats failures after acting too, and the rate holds.
TEST(DroppedExchangesChoice, TheSameSeedRepeatsFailuresAfterActing) {
  DroppedExchanges first({0, 0.1, 3, 0.2, FailAs::Cut});
  DroppedExchanges second({0, 0.1, 3, 0.2, FailAs::Cut});
  int failed = 0;
  constexpr int kTimes = 4000;
  for (int i = 0; i < kTimes; ++i) {
    const Drop drop = first.Choose();
    ASSERT_EQ(drop, second.Choose()) << i;
    failed += drop == Drop::FailAfterActing;
  }
  // 20 % of the 90 % not dropped.
  EXPECT_NEAR(failed / double(kTimes), 0.18, 0.03);
}

TEST(DroppedExchangesChoice, TheSameSeedGivesTheSameChoicesAndTheRatesHold) {
  DroppedExchanges first({0.2, 0.3, 99});
  DroppedExchanges second({0.2, 0.3, 99});
  int requests = 0, replies = 0;
  constexpr int kTimes = 4000;
  for (int i = 0; i < kTimes; ++i) {
    const Drop drop = first.Choose();
    ASSERT_EQ(drop, second.Choose()) << i;
    requests += drop == Drop::Request;
    replies += drop == Drop::Reply;
  }
  // 20 % of requests; 30 % of the rest (24 % in all); wide margins, the draws are fixed by the seed.
  EXPECT_NEAR(requests / double(kTimes), 0.2, 0.03);
  EXPECT_NEAR(replies / double(kTimes), 0.24, 0.03);
  EXPECT_EQ(DroppedExchanges({0, 0, 1}).Choose(), Drop::None);
}

// Reply insists on status 200, so this shows a refused login travelling as the ordinary result -1.
// The second call has empty credentials, which count as given and wrong, not as missing.
TEST_F(SoapEndpointTest, WrongCredentialsAreAnswersNotFaults) {
  const auto credit = Reply(Post("GetCredit", "<userName>u1</userName><password>nope</password>"));
  EXPECT_EQ(TextAt(credit.get(), {0, 0}), "-1");
  const auto inbox =
      Reply(Post("GetInboxCount", "<userName></userName><password></password><isRead>true</isRead>"));
  EXPECT_EQ(TextAt(inbox.get(), {0, 0}), "-1");
}

TEST_F(SoapEndpointTest, SendReplyCarriesResultThenBatchId) {
  const std::int32_t id = SendOne("0912");
  EXPECT_GT(id, 0);
  const auto credit = Reply(Post("GetCredit", "<userName>u1</userName><password>p1</password>"));
  // 1234.5 less one part at 12.5 is 1222, written without a decimal point.
  EXPECT_EQ(TextAt(credit.get(), {0, 0}), "1222");
}

TEST_F(SoapEndpointTest, DeliveryReplyCarriesNumbersAsStringsAndStatesAsInts) {
  const std::int32_t id = SendOne("09000000007");
  // Moves the service's time on without any real waiting, so that the batch is looked at two
  // minutes after it was sent.
  clock_.Advance(std::chrono::minutes(2));
  const auto reply = Reply(Post("GetBatchDelivery",
                                "<userName>u1</userName><password>p1</password><batchSmsId>" + std::to_string(id) +
                                    "</batchSmsId><numbers/><deliveryStatus/><index>1</index><count>10</count>"));
  EXPECT_EQ(TextAt(reply.get(), {0, 0}), "0");
  // Asserted before the lines below reach into the list. The response holds the result at {0, 0},
  // the numbers at {0, 1} and the states at {0, 2}.
  ASSERT_EQ(CountAt(reply.get(), {0, 1}), 1);
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 1})), "numbers");
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 1, 0})), "string");
  // List items belong to the serialization arrays namespace, not to the service's own, and a typed
  // client looks for them there.
  EXPECT_EQ(NamespaceOf(NodeAt(reply.get(), {0, 1, 0})), kArraysNamespace);
  EXPECT_EQ(TextAt(reply.get(), {0, 1, 0}), "09000000007");
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 2, 0})), "int");
  EXPECT_EQ(NamespaceOf(NodeAt(reply.get(), {0, 2, 0})), kArraysNamespace);
  EXPECT_EQ(TextAt(reply.get(), {0, 2, 0}), "7");
}

// This test sends nothing, so the service knows no batch 5. The answer is still a 200 reply, with
// -2 as its result.
TEST_F(SoapEndpointTest, DeliveryReplyForAnUnknownBatchHasEmptyLists) {
  const auto reply = Reply(Post("GetBatchDelivery",
                                "<userName>u1</userName><password>p1</password><batchSmsId>5</batchSmsId>"
                                "<numbers/><deliveryStatus/><index>1</index><count>10</count>"));
  EXPECT_EQ(TextAt(reply.get(), {0, 0}), "-2");
  EXPECT_EQ(CountAt(reply.get(), {0, 1}), 0);
  EXPECT_EQ(CountAt(reply.get(), {0, 2}), 0);
}

TEST_F(SoapEndpointTest, MessageHasItsNineteenMembersInAlphabeticalOrder) {
  const auto reply = Reply(Post("GetMessages",
                                "<userName>u1</userName><password>p1</password><messageType>1</messageType>"
                                "<fromNumbers xmlns:a=\"" + std::string(kArraysNamespace) +
                                    "\"><a:string>30001</a:string></fromNumbers><index>1</index><count>10</count>"));
  ASSERT_EQ(CountAt(reply.get(), {0, 0}), 1);
  const xmlNode* message = NodeAt(reply.get(), {0, 0, 0});
  EXPECT_EQ(LocalName(message), "MessageInfo");
  EXPECT_EQ(NamespaceOf(message), "http://schemas.datacontract.org/2004/07/SendService");

  // .NET's data contract serializer writes members in alphabetical order and expects them so when
  // reading. A member out of place can be skipped without an error and leave the client with a
  // default value, so the position matters as much as the name.
  const std::vector<std::string> names = {"ActionDateTime", "Content", "Count",    "Description", "Flash",
                                          "IsRead",         "Lang",    "MessageId", "MessageType", "MoneyIsRefunded",
                                          "NotSent",        "Pages",   "Receiver", "Sender",      "Sent",
                                          "Status",         "Tariff",  "Title",    "UserId"};
  // Stops the test if a member is missing or extra, because the checks below pick members by
  // position.
  ASSERT_EQ(CountAt(reply.get(), {0, 0, 0}), 19);
  for (int k = 0; k < 19; ++k) EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 0, 0, k})), names[k]) << k;

  // The seeded message arrived an hour before the clock's 11:34:22 on the wall clock.
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 0}), "2016-05-30T10:34:22");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 1}), "a<b & c");
  // Description has no value: the element is present but empty, and the nil attribute marks it as
  // null and not as an empty string.
  EXPECT_EQ(CountAt(reply.get(), {0, 0, 0, 3}), 0);
  // xmlHasNsProp finds the attribute without copying its value, so nothing is left to free.
  EXPECT_NE(xmlHasNsProp(NodeAt(reply.get(), {0, 0, 0, 3}), BAD_CAST "nil",
                         BAD_CAST "http://www.w3.org/2001/XMLSchema-instance"),
            nullptr);
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 5}), "true");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 6}), "EN");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 8}), "In");
  // For a received message the account's own line is the receiver, and the number from the seeded
  // received entry is the sender.
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 12}), "30001");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 13}), "0912");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 15}), "Pending");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 17}), "خط اصلی");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 18}), "7");
}

TEST_F(SoapEndpointTest, CarriageReturnsInTextSurviveTheReply) {
  // Goes to the service directly. In a request, a raw carriage return before a newline would be
  // dropped by the XML parser before the service saw it.
  service_.SendBatchSms({"u1", "p1", "30001", {"0912"}, "line one\r\nline two", false});
  const auto reply = Reply(Post("GetMessages",
                                "<userName>u1</userName><password>p1</password><messageType>2</messageType>"
                                "<fromNumbers xmlns:a=\"" + std::string(kArraysNamespace) +
                                    "\"><a:string>30001</a:string></fromNumbers><index>1</index><count>10</count>"));
  // XML parsers turn a literal CR LF into LF, so the text comes back whole only if the reply
  // writes the carriage return as a character reference.
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 1}), "line one\r\nline two");
  EXPECT_EQ(TextAt(reply.get(), {0, 0, 0, 8}), "Out");
}

struct FaultCase {
  const char* name;
  // Empty in the rows where the body alone should cause the fault.
  std::string soapAction;
  std::string body;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name, where it would
// otherwise dump the whole struct.
void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

// Adds the parameter through WithParamInterface, since SoapEndpointTest already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class SoapEndpointFault : public SoapEndpointTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SoapEndpointFault, IsHttp500WithAClientFault) {
  const EndpointAnswer answer =
      endpoint_.Handle({"POST", kEndpointPath, "", GetParam().soapAction, GetParam().body});
  // SOAP 1.1 over HTTP sends a fault with status 500 even when the client is to blame; the
  // faultcode s:Client carries the blame.
  EXPECT_EQ(answer.status, 500);
  const auto reply = ParseXml(answer.body);
  ASSERT_NE(reply, nullptr) << answer.body;
  const xmlNode* fault = NodeAt(reply.get(), {0});
  EXPECT_EQ(LocalName(fault), "Fault");
  EXPECT_EQ(NamespaceOf(fault), "http://schemas.xmlsoap.org/soap/envelope/");
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 0})), "faultcode");
  EXPECT_EQ(TextAt(reply.get(), {0, 0}), "s:Client");
  EXPECT_EQ(LocalName(NodeAt(reply.get(), {0, 1})), "faultstring");
  EXPECT_NE(TextAt(reply.get(), {0, 1}), "<no text>");
}

// The rows go from unreadable XML through an unknown operation and missing or unreadable
// parameters to the last one, where the body is valid by itself and only the SOAPAction names a
// different operation. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, SoapEndpointFault,
    ::testing::Values(
        FaultCase{"MalformedXml", "", "<soap:Envelope><soap:Body>"},
        FaultCase{"UnknownOperation", "", ClientEnvelope("GetWeather", "<userName>u1</userName>")},
        FaultCase{"MissingPassword", "", ClientEnvelope("GetCredit", "<userName>u1</userName>")},
        FaultCase{"MissingRecipients", "",
                  ClientEnvelope("SendBatchSms",
                                 "<userName>u1</userName><password>p1</password><fromNumber>30001</fromNumber>"
                                 "<messageContent>hi</messageContent><isFlash>false</isFlash>")},
        FaultCase{"NonNumericBatchId", "",
                  ClientEnvelope("GetBatchDelivery",
                                 "<userName>u1</userName><password>p1</password><batchSmsId>12a</batchSmsId>"
                                 "<index>1</index><count>10</count>")},
        FaultCase{"ActionOfAnotherOperation", SoapActionFor("GetInboxCount"),
                  ClientEnvelope("GetCredit", "<userName>u1</userName><password>p1</password>")}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(SoapEndpointTest, FaultReachesNoAccount) {
  endpoint_.Handle({"POST", kEndpointPath, "", "",
                    ClientEnvelope("SendBatchSms", "<userName>u1</userName><password>p1</password>"
                                                   "<fromNumber>30001</fromNumber><messageContent>hi</messageContent>"
                                                   "<isFlash>maybe</isFlash><toNumbers/>")});
  // Asks the service directly, past the endpoint, so the check doesn't depend on another request
  // being handled.
  EXPECT_EQ(service_.GetCredit("u1", "p1"), 1234.5);
}

TEST_F(SoapEndpointTest, PasswordNeverReachesTheLog) {
  const EndpointAnswer answer = Post("GetCredit", "<userName>u1</userName><password>p1</password>");
  // The three fields are joined and compared as a whole: GetCredit, u1 and 1234.5 leave no room
  // for the password in any of them.
  EXPECT_EQ(answer.operation + answer.userName + answer.result, "GetCreditu11234.5");
}

TEST_F(SoapEndpointTest, WsdlDescribesTheServiceAtTheAskedHost) {
  const EndpointAnswer answer = endpoint_.Handle({"GET", std::string(kEndpointPath) + "?wsdl", "localhost:9999", "", ""});
  ASSERT_EQ(answer.status, 200);
  const auto wsdl = ParseXml(answer.body);
  ASSERT_NE(wsdl, nullptr);
  const xmlNode* root = xmlDocGetRootElement(wsdl.get());
  EXPECT_EQ(LocalName(root), "definitions");
  EXPECT_EQ(NamespaceOf(root), "http://schemas.xmlsoap.org/wsdl/");
  // The address is built from the Host header of the request, so a client that fetched the
  // description by one host name is sent back to that same name.
  EXPECT_NE(answer.body.find("location=\"http://localhost:9999" + std::string(kEndpointPath) + "\""),
            std::string::npos);
  for (const char* operation : {"SendBatchSms", "GetCredit", "GetInboxCount", "GetBatchDelivery", "GetMessages"}) {
    // SOAPAction values have to match what Post sends, or a client generated from the description
    // would be refused for a mismatched action.
    EXPECT_NE(answer.body.find("soapAction=" + SoapActionFor(operation)),
              std::string::npos)
        << operation;
  }
}

// Header bytes that are not XML text in UTF-8, each as a client might send them.
struct HostileHeader {
  const char* name;
  std::string bytes;
};

void PrintTo(const HostileHeader& row, std::ostream* out) { *out << row.name; }

class SoapEndpointHostileHeader : public SoapEndpointTest, public ::testing::WithParamInterface<HostileHeader> {};

// The action names no operation, so the request faults although its body is valid, and the
// header's text is repeated in the faultstring. Bytes that XML can't hold have to be replaced
// there, or the client couldn't parse the fault that explains its error.
TEST_P(SoapEndpointHostileHeader, InTheFaultLeavesItWellFormed) {
  const EndpointAnswer answer =
      endpoint_.Handle({"POST", kEndpointPath, "", "\"" + GetParam().bytes + "\"",
                        ClientEnvelope("GetCredit", "<userName>u1</userName><password>p1</password>")});
  EXPECT_EQ(answer.status, 500);
  const auto reply = ParseXml(answer.body);
  ASSERT_NE(reply, nullptr) << answer.body;
  EXPECT_NE(TextAt(reply.get(), {0, 1}).find("\xEF\xBF\xBD"), std::string::npos) << "shown as U+FFFD";
}

// Here the same bytes reach the location attribute of the description, where an unescaped quote or
// angle bracket would also break the document.
TEST_P(SoapEndpointHostileHeader, AsTheHostLeavesTheWsdlWellFormed) {
  const EndpointAnswer answer =
      endpoint_.Handle({"GET", std::string(kEndpointPath) + "?wsdl", "h" + GetParam().bytes + ":1", "", ""});
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(ParseXml(answer.body), nullptr) << answer.body;
}

// The rows cover different ways for text to fail: a byte that can't start a character, a sequence
// cut short, an overlong form, and well-formed patterns for code points XML doesn't allow. F4 90
// 80 80, for example, works out as U+110000, one past the last Unicode code point.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SoapEndpointHostileHeader,
    ::testing::Values(HostileHeader{"Latin1Byte", "\xB2"}, HostileHeader{"ControlCharacter", "a\x01"},
                      HostileHeader{"Escape", "\x1B[31m"}, HostileHeader{"TruncatedSequence", "\xD8"},
                      HostileHeader{"OverlongSlash", "\xC0\xAF"}, HostileHeader{"Surrogate", "\xED\xA0\x80"},
                      HostileHeader{"NonCharacter", "\xEF\xBF\xBE"},
                      HostileHeader{"BeyondUnicode", "\xF4\x90\x80\x80"},
                      HostileHeader{"NoSuchLeadByte", "\xF8\xB8\xB8\xB8"},
                      HostileHeader{"MarkupAndLatin1", "<&\"\xE9>"}),
    [](const ::testing::TestParamInfo<HostileHeader>& info) { return std::string(info.param.name); });

TEST(EscapeXml, KeepsEveryXmlCharacterAndReplacesWhatIsNot) {
  EXPECT_EQ(EscapeXml("سلام \t\n😀 a<b & \"c\""), "سلام \t\n😀 a&lt;b &amp; &quot;c&quot;");
  // Only the carriage return becomes a character reference. A plain newline survives parsing as it
  // is.
  EXPECT_EQ(EscapeXml("line\r\n"), "line&#xD;\n");
  // The length is given because the literal contains a NUL, at which a plain C string would end.
  // The stray byte and the NUL each become one U+FFFD.
  EXPECT_EQ(EscapeXml(std::string_view("a\xB2\x00z", 4)), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_EQ(EscapeXml("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "each byte of a cut sequence";
  // U+FFFD is a valid character in its own right and passes through unchanged.
  EXPECT_EQ(EscapeXml("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
}

// A known path with the wrong method gives 405, and that includes a GET without ?wsdl. An unknown
// path gives 404 whatever the method.
TEST_F(SoapEndpointTest, OtherPathsAndMethodsAreRefused) {
  EXPECT_EQ(endpoint_.Handle({"GET", kEndpointPath, "", "", ""}).status, 405);
  EXPECT_EQ(endpoint_.Handle({"POST", "/Other.svc", "", "", ""}).status, 404);
  EXPECT_EQ(endpoint_.Handle({"GET", "/", "", "", ""}).status, 404);
}

}  // namespace
}  // namespace sandbox

namespace sandbox {
namespace {

TEST(DoubleText, WritesPlainDigitsInTheEverydayRangeAndAnExponentBeyond) {
  EXPECT_EQ(DoubleText(1234.5), "1234.5");
  EXPECT_EQ(DoubleText(100000), "100000");
  EXPECT_EQ(DoubleText(-1), "-1");
  EXPECT_EQ(DoubleText(0), "0");
  EXPECT_EQ(DoubleText(0.1), "0.1");
  EXPECT_EQ(DoubleText(1e15), "1E+15");
  EXPECT_EQ(DoubleText(1.5e-7), "1.5E-07");
}

}  // namespace
}  // namespace sandbox
