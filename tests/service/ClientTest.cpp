// sms::Client against real loopback servers: each call gives the service's value, codes and
// all, or a Failure whose kind says how the exchange failed and whether the service may
// have acted on it.
#include <gtest/gtest.h>

#include <smsdesk/Client.h>

#include <functional>
#include <memory>
#include <optional>

#include "ServiceFixtures.h"
#include "TestCertificates.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::Element;
using testing::GetBatchDeliveryReply;
using testing::HttpReply;
using testing::OperationReply;
using testing::ScriptedServer;
using testing::ScriptStep;
using testing::ServerTls;
using testing::SettingsFor;
using testing::SoapEnvelopeOf;
using testing::TestCertificates;

// Gives the certificates shared with other tests; the table's member pointers are applied to this
// object.
const TestCertificates& Certificates() { return testing::SharedTestCertificates(); }

// Takes the credit as text, so that a case can send one that is not a number, such as "12,5".
std::string CreditReply(const std::string& credit) {
  return OperationReply("GetCredit", {Element("GetCreditResult", credit)});
}

std::string SendReply(const std::string& code, const std::string& id) {
  return OperationReply("SendBatchSms",
                        {Element("SendBatchSmsResult", code), Element("batchSmsId", id)});
}

// The server gives its replies in the order listed, so the calls below have to keep that order.
TEST(ClientValues, AreTheServiceRepliesCodesIncluded) {
  ScriptedServer server(std::vector<std::string>{
      CreditReply("1234.5"), CreditReply("-1"),
      OperationReply("GetInboxCount", {Element("GetInboxCountResult", "7")}), SendReply("8", "0"),
      SendReply("0", "987")});
  const Client client(SettingsFor(server));

  const Outcome<double> credit = client.GetCredit("u1", "p1");
  ASSERT_TRUE(credit);
  EXPECT_EQ(credit.value(), 1234.5);
  const Outcome<double> wrongPassword = client.GetCredit("u1", "p2");
  ASSERT_TRUE(wrongPassword);
  // The service's own -1 arrives as a value. Through the client it cannot be mistaken for a failed
  // exchange, which would give an Outcome that tests false.
  EXPECT_EQ(wrongPassword.value(), -1.0);
  const Outcome<std::int32_t> inbox = client.GetInboxCount("u1", "p1", false);
  ASSERT_TRUE(inbox);
  EXPECT_EQ(inbox.value(), 7);
  // A refused send is the service's answer, not a failed exchange.
  const Outcome<SendResult> refused =
      client.SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused.value(), (SendResult{8, 0}));
  const Outcome<SendResult> accepted =
      client.SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", true);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted.value(), (SendResult{0, 987}));
  // Five calls made five requests: none was repeated, not even after the refused send.
  EXPECT_EQ(server.Requests().size(), 5u);
}

// The second reply carries a number and a state beside its code -2, yet the page comes back with
// empty lists; the code decides whether they are read. In the first, the state "x" reads as -8 and
// does not fail the call.
TEST(ClientValues, GiveTheDeliveryListsOnlyForResultZero) {
  ScriptedServer server(
      std::vector<std::string>{GetBatchDeliveryReply("0", {"0912", "0935"}, {"1", "x"}),
                               GetBatchDeliveryReply("-2", {"0912"}, {"1"})});
  const Client client(SettingsFor(server));

  const Outcome<DeliveryPage> delivered = client.GetBatchDelivery("u1", "p1", 987, 1, 10);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered.value(), (DeliveryPage{0, {"0912", "0935"}, {1, -8}}));
  const Outcome<DeliveryPage> noSuchBatch = client.GetBatchDelivery("u1", "p1", 5, 1, 10);
  ASSERT_TRUE(noSuchBatch);
  EXPECT_EQ(noSuchBatch.value(), (DeliveryPage{-2, {}, {}}));
}

TEST(ClientValues, ListTheMessages) {
  const testing::ScopedTimeZone zone("UTC0");
  // The first message keeps the fixture's own members, whose identifier is 1001. The second
  // differs only in its identifier, which is enough to show that both were read, in order.
  testing::MessageMembers first;
  testing::MessageMembers second;
  second.MessageId = "1002";
  ScriptedServer server(std::vector<std::string>{testing::GetMessagesReply({first, second}),
                                                 testing::GetMessagesReply({})});
  const Client client(SettingsFor(server));

  const Outcome<ArrayOfMessageInfoRec> listed = client.GetMessages("u1", "p1", 1, {}, 0, 10);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value().size(), 2u);
  EXPECT_EQ(listed.value()[0].MessageId, 1001);
  EXPECT_EQ(listed.value()[1].MessageId, 1002);
  const Outcome<ArrayOfMessageInfoRec> none = client.GetMessages("u1", "p1", 1, {"3000"}, 0, 10);
  ASSERT_TRUE(none);
  // A reply without messages is a success with an empty list, so a caller can tell it from a
  // failure.
  EXPECT_TRUE(none.value().empty());
}

// A reply that fails part way gives the failure alone, never the part read before it; the
// failure says that part of the value had been read.
TEST(ClientValues, NeverGiveAValueReadInPart) {
  // "2.0" is not a whole number, so this message fails at its page count. It stands second in its
  // reply, after a message that reads well, so that something has been read by then.
  testing::MessageMembers broken;
  broken.Pages = "2.0";
  // Each reply breaks at another place: at the missing second state, at the result after the
  // identifier was read, at the second message, and at the code itself. Only the last breaks
  // before anything is read.
  ScriptedServer server(std::vector<std::string>{
      GetBatchDeliveryReply("0", {"0912", "0935"}, {"1"}),
      OperationReply("SendBatchSms", {"<SendBatchSmsResult/>", Element("batchSmsId", "987")}),
      testing::GetMessagesReply({testing::MessageMembers{}, broken}),
      GetBatchDeliveryReply("", {}, {})});
  const Client client(SettingsFor(server));

  const Outcome<DeliveryPage> delivery = client.GetBatchDelivery("u1", "p1", 987, 1, 10);
  ASSERT_FALSE(delivery);
  EXPECT_EQ(delivery.failure().kind, FailureKind::NotServiceReply);
  EXPECT_TRUE(delivery.failure().valueReadInPart);
  const Outcome<SendResult> send = client.SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false);
  ASSERT_FALSE(send);
  EXPECT_EQ(send.failure().kind, FailureKind::NotServiceReply);
  // For a send this matters most: the value is lost, but the batch may have gone out.
  EXPECT_TRUE(send.failure().requestSentInFull);
  EXPECT_TRUE(send.failure().valueReadInPart);
  const Outcome<ArrayOfMessageInfoRec> listed = client.GetMessages("u1", "p1", 2, {}, 1, 10);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.failure().kind, FailureKind::NotServiceReply);
  EXPECT_TRUE(listed.failure().valueReadInPart);
  // Broken at its code: nothing of the value was read.
  const Outcome<DeliveryPage> noCode = client.GetBatchDelivery("u1", "p1", 987, 1, 10);
  ASSERT_FALSE(noCode);
  EXPECT_FALSE(noCode.failure().valueReadInPart);
}

// A wrong argument is thrown as ServiceArgumentError, not returned as a Failure. Text of spaces
// alone counts as blank, and so does an empty list of recipients. The connection count comes last,
// so it covers every call above it.
TEST(ClientArguments, BlankOnesAreRefusedBeforeAnythingIsSent) {
  ScriptedServer server(std::vector<std::string>{CreditReply("1")});
  const Client client(SettingsFor(server));
  EXPECT_THROW(client.GetCredit(" ", "p1"), ServiceArgumentError);
  EXPECT_THROW(client.GetCredit("u1", ""), ServiceArgumentError);
  EXPECT_THROW(client.SendBatchSms("u1", "p1", {}, "3000", "hi", false), ServiceArgumentError);
  EXPECT_THROW(client.SendBatchSms("u1", "p1", {"0912"}, "3000", "  ", false),
               ServiceArgumentError);
  EXPECT_THROW(client.GetBatchDelivery("", "p1", 1, 1, 10), ServiceArgumentError);
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(ClientTrace, SeesTheExchangeWithThePasswordMasked) {
  ScriptedServer server(std::vector<std::string>{CreditReply("12")});
  // Declared before the client, whose trace function holds a reference to it.
  std::vector<std::string> traces;
  const Client client(SettingsFor(server),
                      [&traces](const std::string& text) { traces.push_back(text); });
  ASSERT_TRUE(client.GetCredit("u1", "secret-1"));
  // One text for the request and one for the reply, in that order. The assertion guards the
  // indexing below.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find("<password>***</password>"), std::string::npos) << traces[0];
  EXPECT_EQ(traces[0].find("secret-1"), std::string::npos);
  EXPECT_NE(traces[1].find("<GetCreditResult>12</GetCreditResult>"), std::string::npos);
}

// One failing exchange: where the client is pointed, and what it is given there.
struct FailureCase {
  // Names the row in the test's name, so it may hold only letters, digits and underscores and has
  // to be unique in the table.
  const char* name;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
  // What the server does with the connection. A step of "" alone closes it without a reply; ""
  // with false keeps it open and silent, so that the client's time limit ends the call.
  std::vector<ScriptStep> script;
  FailureKind kind;
  // The whole text expected, compared for equality. "{closed}" stands for the host and port of the
  // endpoint, known only at run time.
  std::string detail;
  // Compared with requestSentInFull. It is also true in rows where a reply came but was refused,
  // such as HTTP 500, since the request had gone out by then.
  bool sentWithoutReply = false;
  // Changes the default settings before the client is made. It is given the server as well, for
  // rows that need its port.
  std::function<void(ServiceSettings&, const ScriptedServer&)> adjust = {};
  // Picks the certificate the server presents; null leaves the server without TLS.
  const testing::CertificateFiles& (TestCertificates::*served)() const = nullptr;
};

class ClientFailures : public ::testing::TestWithParam<FailureCase> {};

// Runs one GetCredit for each row, so the table covers what is common to every exchange; the
// warning added for a send is tested on its own further down.
TEST_P(ClientFailures, NameTheirKindAndWhetherTheServiceMayHaveActed) {
  const FailureCase& row = GetParam();
  std::optional<ServerTls> tls;
  if (row.served != nullptr) {
    const testing::CertificateFiles& files = (Certificates().*row.served)();
    tls = ServerTls{files.certificate, files.key};
  }
  ScriptedServer server(row.script, tls);
  // The row NoReplyInTime quotes this limit in its detail, so the two have to change together.
  ServiceSettings settings = SettingsFor(server, 300ms);
  if (row.adjust) row.adjust(settings, server);
  const Client client(settings);

  const Outcome<double> credit = client.GetCredit("u1", "p1");
  ASSERT_FALSE(credit);
  EXPECT_EQ(credit.failure().kind, row.kind) << FailureKindName(credit.failure().kind);
  EXPECT_EQ(credit.failure().requestSentInFull, row.sentWithoutReply);
  // False in every row, also for "12,5": a credit is a single value, so it is either read or not.
  EXPECT_FALSE(credit.failure().valueReadInPart);
  // The closed server's port is free again and nothing listens on it.
  std::string detail = row.detail;
  if (const auto at = detail.find("{closed}"); at != std::string::npos) {
    const std::string url = settings.endpointUrl;
    const std::size_t hostStart = url.find("//") + 2;
    detail.replace(at, 8, url.substr(hostStart, url.find('/', hostStart) - hostStart));
  }
  EXPECT_EQ(credit.failure().detail, detail);
}

// Served with status 500 below; its faultstring has to appear in the failure's detail after the
// status.
const std::string kFault = SoapEnvelopeOf(
    "<s:Fault><faultcode>s:Client</faultcode><faultstring>No such user</faultstring></s:Fault>");

// The rows follow an exchange from name lookup to reading the reply. Failures before the request
// goes out expect false for the sent flag and no closing words; later ones expect true, and their
// detail ends with "the request was sent in full". That flag tells a caller whether the service
// may have acted.
INSTANTIATE_TEST_SUITE_P(
    Table, ClientFailures,
    ::testing::Values(
        // An empty label: the resolver refuses it without asking any name server.
        FailureCase{"NameLookup",
                    {{CreditReply("1")}},
                    FailureKind::NameLookup,
                    "cannot resolve host bad..name: Name or service not known",
                    false,
                    [](ServiceSettings& settings, const ScriptedServer& server) {
                      // Keeps the real server's port, so that the host name is the only thing
                      // wrong with the address.
                      settings.endpointUrl =
                          "http://bad..name:" + std::to_string(server.Port()) + "/";
                    }},
        FailureCase{"ConnectRefused",
                    {{CreditReply("1")}},
                    FailureKind::Connect,
                    "connection refused by {closed}",
                    false,
                    [](ServiceSettings& settings, const ScriptedServer&) {
                      // Local to this function, so the server is gone before the client is made.
                      // Its URL has to be read while it still exists.
                      const ScriptedServer closed(std::vector<std::string>{""});
                      settings.endpointUrl = closed.Url();
                    }},
        FailureCase{"ClosedAfterTheRequest",
                    {{""}},
                    FailureKind::Connect,
                    "the connection closed without a reply; the request was sent in full",
                    true},
        FailureCase{"UntrustedCertificate",
                    {{CreditReply("1")}},
                    FailureKind::Tls,
                    "certificate not trusted: unable to get local issuer certificate",
                    false,
                    [](ServiceSettings& settings, const ScriptedServer&) {
                      // The client trusts the test authority, while the server presents a
                      // certificate from another issuer. The handshake fails before the request is
                      // sent, hence the false above.
                      settings.trustedCaFile = Certificates().CaFile().string();
                    },
                    &TestCertificates::UnknownIssuer},
        FailureCase{"NoReplyInTime",
                    {{"", false}},
                    FailureKind::TimedOut,
                    "no reply within 300 ms; the request was sent in full",
                    true},
        FailureCase{"ErrorStatusWithAFault",
                    {{HttpReply(500, kFault)}},
                    FailureKind::HttpStatus,
                    "HTTP 500: No such user; the request was sent in full",
                    true},
        FailureCase{"NotXml",
                    {{HttpReply(200, "credit=12")}},
                    FailureKind::NotServiceReply,
                    "the reply is not XML (line 1: Document is empty); the request was sent in full",
                    true},
        FailureCase{"CreditNotANumber",
                    {{CreditReply("12,5")}},
                    FailureKind::NotServiceReply,
                    "the reply holds a credit that is not a number; the request was sent in full",
                    true},
        FailureCase{"OverTheReplyCap",
                    {{CreditReply(std::string(2000, '1'))}},
                    FailureKind::TooLarge,
                    "the reply is over 1000 bytes; the request was sent in full",
                    true,
                    [](ServiceSettings& settings, const ScriptedServer&) {
                      // The credit alone is 2000 characters, so the reply passes this limit
                      // whatever the envelope adds.
                      settings.maxReplyBytes = 1000;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientStop, AbandonsACallAskedToStopBeforeItStarts) {
  ScriptedServer server(std::vector<std::string>{CreditReply("1")});
  std::stop_source stop;
  // Requested before the client exists, so the call finds the stop already set and no timing is
  // involved.
  stop.request_stop();
  const Client client(SettingsFor(server), {}, stop.get_token());
  const Outcome<std::int32_t> count = client.GetInboxCount("u1", "p1", true);
  ASSERT_FALSE(count);
  // Compares the whole failure. The detail lacks the words about the request being sent, and the
  // flag is false, which agrees with the count of no connections.
  EXPECT_EQ(count.failure(), (Failure{FailureKind::Abandoned, "the call was abandoned", false}));
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

// A send whose reply never came may have gone out: the failure says so and warns beside it.
TEST(ClientStop, AnUnansweredSendMayHaveBeenAccepted) {
  // The server takes the request and stays silent, so the 300 ms limit ends the call with the
  // outcome of the send unknown.
  ScriptedServer server({ScriptStep{"", false}});
  const Client client(SettingsFor(server, 300ms));
  const Outcome<SendResult> send = client.SendBatchSms("u1", "p1", {"0912"}, "3000", "hi", false);
  ASSERT_FALSE(send);
  EXPECT_EQ(send.failure().kind, FailureKind::TimedOut);
  EXPECT_TRUE(send.failure().requestSentInFull);
  // The same timeout on GetCredit, in the table above, ends after "sent in full". The warning is
  // added for a send because repeating it could deliver the messages twice, while repeating a
  // query changes nothing.
  EXPECT_EQ(send.failure().detail,
            "no reply within 300 ms; the request was sent in full; the batch may have been "
            "accepted: check the sent messages before sending it again");
}

}  // namespace
}  // namespace sms
