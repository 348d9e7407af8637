// What each operation sends: its SOAPAction and its parameter elements, in order.
#include <gtest/gtest.h>

#include <functional>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::RecordingContext;
using testing::RequestEnvelope;
using testing::RequestStringArray;
using testing::ScriptedServer;

using Call = std::function<void(const ServiceContext&)>;

// The call holds its own arguments and gets only the context from the test. The expected
// parameters are the XML text inside the operation element, already escaped, so a change of order,
// spacing or escaping shows up as a difference.
struct RequestCase {
  const char* name;
  Call call;
  std::string operation;
  std::string expectedParameters;
  friend void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }
};

class OperationRequests : public ::testing::TestWithParam<RequestCase> {};

// Runs one operation against a scripted server and compares what reached it with the expected
// envelope. The calls must return normally on the HTTP 500 reply, since an exception leaving the
// call would fail the test.
TEST_P(OperationRequests, SendTheirParametersInOrder) {
  // The reply does not matter here; a fault keeps every operation short.
  ScriptedServer server(std::vector<std::string>{testing::HttpReply(500, "")});
  const RecordingContext recording(server);
  GetParam().call(recording.Context());

  // This has to be an ASSERT: the header check below indexes the first request, which must not
  // happen on an empty list. It also shows that a failed call is not sent a second time.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.LastRequestBody(),
            RequestEnvelope(GetParam().operation, GetParam().expectedParameters));
  // The line breaks on both sides make this match a complete header line, with the quotes as part
  // of the value. Without the closing quote and line break, an operation name that merely begins
  // with the expected one would pass too.
  EXPECT_NE(server.Requests()[0].find("\r\nSOAPAction: \"" +
                                      std::string(build_values::kServiceNamespace) +
                                      "ISendService/" + GetParam().operation + "\"\r\n"),
            std::string::npos);
}

// Captures by value, because the table keeps the call and runs it after this function has
// returned; references to the parameters would dangle by then. The identifier is a local that only
// gives the operation somewhere to write, and its value is not looked at here.
Call SendBatch(ArrayOfString to, std::string from, std::string text, bool flash) {
  return [=](const ServiceContext& context) {
    std::int32_t id = 0;
    TSendSmsWS::SendBatchSms("u", "p", to, from, text, flash, id, context);
  };
}

// The messages list is created inside the lambda, since a by-value capture would be const there
// and the operation needs a list it can fill.
Call Messages(std::int32_t type, ArrayOfString from, std::int32_t index, std::int32_t count) {
  return [=](const ServiceContext& context) {
    ArrayOfMessageInfoRec messages;
    TSendSmsWS::GetMessages("u", "p", type, from, index, count, messages, context);
  };
}

// The rows also fix what is not checked or tidied. Credentials go out with their outer spaces, a
// no-break space does not count as blank, and GetInboxCount and GetMessages accept empty
// credentials. SendBatchSms lets an empty sender and a blank recipient through and keeps repeated
// recipients in their order. Text is escaped on the way, so "a<b & c" is sent as "a&lt;b &amp; c".
INSTANTIATE_TEST_SUITE_P(
    Table, OperationRequests,
    ::testing::Values(
        RequestCase{"Credit", [](auto& c) { TSendSmsWS::GetCredit("u1", "p1", c); }, "GetCredit",
                    "<userName>u1</userName><password>p1</password>"},
        RequestCase{"CreditSentAsPassedWithSpacesAndEscapes",
                    [](auto& c) { TSendSmsWS::GetCredit(" u1 ", "p<&>", c); }, "GetCredit",
                    "<userName> u1 </userName><password>p&lt;&amp;&gt;</password>"},
        RequestCase{"CreditNonBreakingSpaceIsNotBlank",
                    [](auto& c) { TSendSmsWS::GetCredit("\u00A0", "\u00A0", c); }, "GetCredit",
                    "<userName>\u00A0</userName><password>\u00A0</password>"},
        RequestCase{"InboxRead", [](auto& c) { TSendSmsWS::GetInboxCount("u", "p", true, c); },
                    "GetInboxCount", "<userName>u</userName><password>p</password><isRead>true</isRead>"},
        RequestCase{"InboxUnreadWithEmptyCredentialsUnchecked",
                    [](auto& c) { TSendSmsWS::GetInboxCount("", "", false, c); }, "GetInboxCount",
                    "<userName></userName><password></password><isRead>false</isRead>"},
        RequestCase{"SendFlashWithDuplicateRecipients",
                    SendBatch({"0912", "0935", "0912"}, "30001", "a<b & c", true), "SendBatchSms",
                    "<userName>u</userName><password>p</password><fromNumber>30001</fromNumber>" +
                        RequestStringArray("toNumbers", {"0912", "0935", "0912"}) +
                        "<messageContent>a&lt;b &amp; c</messageContent><isFlash>true</isFlash>"
                        "<batchSmsId/>"},
        RequestCase{"SendNotFlashWithUncheckedSenderAndBlankRecipient",
                    SendBatch({"  "}, "", "سلام", false), "SendBatchSms",
                    "<userName>u</userName><password>p</password><fromNumber></fromNumber>" +
                        RequestStringArray("toNumbers", {"  "}) +
                        "<messageContent>سلام</messageContent><isFlash>false</isFlash><batchSmsId/>"},
        RequestCase{"Delivery",
                    [](auto& c) {
                      // Both lists go in with content, yet the expected request has empty numbers
                      // and deliveryStatus elements: what the caller's lists hold is not sent.
                      ArrayOfString numbers{"kept"};
                      ArrayOfInteger states{1};
                      TSendSmsWS::GetBatchDelivery("u", "p", -987, numbers, states, 1, 10, c);
                    },
                    "GetBatchDelivery",
                    "<userName>u</userName><password>p</password><batchSmsId>-987</batchSmsId>"
                    "<numbers/><deliveryStatus/><index>1</index><count>10</count>"},
        RequestCase{"Messages", Messages(2, {"30001", "30002"}, 1, 10), "GetMessages",
                    "<userName>u</userName><password>p</password><messageType>2</messageType>" +
                        RequestStringArray("fromNumbers", {"30001", "30002"}) +
                        "<index>1</index><count>10</count>"},
        RequestCase{"MessagesWithoutLinesOrCredentials",
                    [](auto& c) {
                      // The type of -1 and the zero index and count are expected in the request
                      // unchanged, so no range check stands in the way. An empty list of lines
                      // still produces its fromNumbers element.
                      ArrayOfMessageInfoRec messages;
                      TSendSmsWS::GetMessages("", "", -1, {}, 0, 0, messages, c);
                    },
                    "GetMessages",
                    "<userName></userName><password></password><messageType>-1</messageType>" +
                        RequestStringArray("fromNumbers", {}) + "<index>0</index><count>0</count>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is compared as text and not by pointer, so it must match the error's wording
// exactly.
struct ArgumentCase {
  const char* name;
  Call call;
  const char* expectedMessage;
  friend void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }
};

class ArgumentChecks : public ::testing::TestWithParam<ArgumentCase> {};

// The first blank checked argument raises its error before anything is sent.
TEST_P(ArgumentChecks, RaiseTheFirstBlankArgumentsErrorAndSendNothing) {
  // A reply is scripted although none should be needed, so a call that gets past its checks meets
  // a server ready to answer and fails on the expectations below.
  ScriptedServer server(std::vector<std::string>{testing::HttpReply(500, "")});
  const RecordingContext recording(server);
  try {
    GetParam().call(recording.Context());
    // Reached only when the call returns normally. An exception of another type is not caught here
    // and fails the test by itself.
    ADD_FAILURE() << "no ServiceArgumentError was raised";
  } catch (const ServiceArgumentError& error) {
    EXPECT_STREQ(error.what(), GetParam().expectedMessage);
  }
  // Counting connections is stricter than counting requests: a refused call may not even open one.
  // It must leave no notice in the recording either.
  EXPECT_EQ(server.ConnectionCount(), 0u);
  EXPECT_TRUE(recording.Notices().empty());
}

// Builds a GetCredit call whose user name and password are the only things that vary.
Call Credit(std::string user, std::string password) {
  return [=](const ServiceContext& c) { TSendSmsWS::GetCredit(user, password, c); };
}

// The parameters follow the order in which the checks run: user name, password, text, recipients.
// SendBatchSms itself takes the recipients before the text, so the two orders must not be mixed up
// when a case is added.
Call Send(std::string user, std::string password, std::string text, ArrayOfString to) {
  return [=](const ServiceContext& c) {
    std::int32_t id = 555;
    TSendSmsWS::SendBatchSms(user, password, to, "30001", text, false, id, c);
  };
}

// The batch number and the page values are fixed and valid-looking, which leaves the credentials
// as the only possible cause of an error.
Call Delivery(std::string user, std::string password) {
  return [=](const ServiceContext& c) {
    ArrayOfString numbers;
    ArrayOfInteger states;
    TSendSmsWS::GetBatchDelivery(user, password, 1, numbers, states, 1, 10, c);
  };
}

using testing::kMessageTextError;
using testing::kPasswordError;
using testing::kRecipientsError;
using testing::kUserNameError;

// Where order matters, the later arguments are blank as well, so only the right order of checks
// gives the expected message: Send with "u", "p", two spaces and no recipients must complain about
// the text, not the recipients. Blank covers spaces and control characters such as 0x01 and 0x1F,
// while " u " has a letter and passes, leaving the password to fail.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentChecks,
    ::testing::Values(
        ArgumentCase{"CreditUserSpaces", Credit("   ", "p"), kUserNameError},
        ArgumentCase{"CreditUserControlCharacters", Credit("\t\r\n\x01\x1F", "p"), kUserNameError},
        ArgumentCase{"CreditUserBeforePassword", Credit("", ""), kUserNameError},
        ArgumentCase{"CreditPasswordEmpty", Credit("u", ""), kPasswordError},
        ArgumentCase{"CreditPasswordSpaces", Credit(" u ", "  "), kPasswordError},
        ArgumentCase{"SendUserFirst", Send(" ", "", "", {}), kUserNameError},
        ArgumentCase{"SendPasswordSecond", Send("u", "\t", "", {}), kPasswordError},
        ArgumentCase{"SendTextThird", Send("u", "p", "  ", {}), kMessageTextError},
        ArgumentCase{"SendTextBlankWithRecipients", Send("u", "p", "\r\n", {"0912"}), kMessageTextError},
        ArgumentCase{"SendNoRecipients", Send("u", "p", "hi", {}), kRecipientsError},
        ArgumentCase{"DeliveryUser", Delivery("", "p"), kUserNameError},
        ArgumentCase{"DeliveryPassword", Delivery("u", " "), kPasswordError}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty recipient list makes the call throw. Starting from 555 instead of zero matters,
// because an operation that cleared the identifier before checking its arguments would go
// unnoticed with a zero.
TEST(ArgumentChecks, LeaveTheBatchIdentifierAsItWas) {
  ScriptedServer server(std::vector<std::string>{testing::HttpReply(500, "")});
  const RecordingContext recording(server);
  std::int32_t id = 555;
  EXPECT_THROW(TSendSmsWS::SendBatchSms("u", "p", {}, "30001", "hi", false, id, recording.Context()),
               ServiceArgumentError);
  EXPECT_EQ(id, 555);
}

// The program talks to what the build was configured with, not to a default of its own.
TEST(BuiltInSettings, AreTheBuildsEndpointAndNamespaces) {
  const ServiceSettings settings = BuiltInServiceSettings();
  EXPECT_EQ(settings.endpointUrl, build_values::kServiceUrl);
  EXPECT_EQ(settings.serviceNamespace, build_values::kServiceNamespace);
  EXPECT_EQ(settings.arraysNamespace, build_values::kArraysNamespace);
}

}  // namespace
}  // namespace sms
