// The desktop client's service layer against the sandbox, over real HTTP: what one
// writes the other must read, for every operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <smsdesk/Client.h>

#include "HttpServer.h"
#include "ManualClock.h"
#include "uSmsUtils.h"

namespace sandbox {
namespace {

using namespace std::chrono;

// The members form one chain: the clock drives the service, the endpoint wraps the service, and
// the server answers HTTP for the endpoint. They are built in the order they are declared and
// destroyed in reverse, so keep each one below what it is built from.
class ClientRoundTripTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so the address can only be asked of the server once
  // it is up, which is why the settings are filled in the body.
  ClientRoundTripTest()
      : service_(LoadAccounts(SANDBOX_DEMO_ACCOUNTS), clock_),
        endpoint_(service_),
        server_(endpoint_, {"127.0.0.1", 0, seconds(10), 2}, nullptr) {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = server_.Url();
    // The callback holds this fixture's address and turns each failed exchange into a line in
    // failures_, which the destructor reads.
    context_ = {settings, [this](const sms::ExchangeFailureReport& report) {
                  failures_.push_back(report.message + ": " + report.detail);
                }};
  }

  // A refusal code from the service is a normal answer, but a failed exchange in any of the tests
  // fails it here. The message is only evaluated when the check fails, so front() is not called on
  // an empty vector.
  ~ClientRoundTripTest() override { EXPECT_TRUE(failures_.empty()) << failures_.front(); }

  // Returns the service's code and leaves the batch id in lastBatchId_. The text is 23 characters,
  // which is one part, so a batch costs one unit for each recipient.
  std::int32_t Send(const sms::ArrayOfString& to, const std::string& from = "30001234", bool flash = false,
                    const std::string& user = "demo", const std::string& password = "demo-pass") {
    // If the call leaves the id alone, -100 ends up in lastBatchId_, and a test that wants a
    // positive id fails.
    std::int32_t id = -100;
    const std::int32_t code = sms::TSendSmsWS::SendBatchSms(user, password, to, from, "سلام، این یک آزمایش است",
                                                            flash, id, context_);
    lastBatchId_ = id;
    return code;
  }

  testing::ManualClock clock_;
  SmsService service_;
  SoapEndpoint endpoint_;
  HttpServer server_;
  std::vector<std::string> failures_;
  sms::ServiceContext context_;
  std::int32_t lastBatchId_ = 0;
};

TEST_F(ClientRoundTripTest, CreditOfTheDemoAccountsReadsAsTheirCodes) {
  // The balance and the refusal codes come back through the same number: 5000 is a balance, while
  // -1 (wrong password) and -2 (inactive account) are codes.
  EXPECT_EQ(sms::TSendSmsWS::GetCredit("demo", "demo-pass", context_), 5000);
  EXPECT_EQ(sms::TSendSmsWS::GetCredit("demo", "not-it", context_), -1);
  EXPECT_EQ(sms::TSendSmsWS::GetCredit("inactive", "inactive-pass", context_), -2);
}

TEST_F(ClientRoundTripTest, SendThenCreditDropsByTheBatchsCost) {
  ASSERT_EQ(Send({"09121234567", "09351234567"}), 0);
  EXPECT_GT(lastBatchId_, 0);
  // Two recipients at one part each cost 2, so 4998 is left.
  EXPECT_EQ(sms::TSendSmsWS::GetCredit("demo", "demo-pass", context_), 5000 - 2);
}

// Each send reaches one refusal through its sender line, its flash flag or its account. The two
// trial sends differ only in the number of recipients: four give 4 and three give 8.
TEST_F(ClientRoundTripTest, DemoAccountsReachTheRefusalCodes) {
  EXPECT_EQ(Send({"0912"}, "3000"), 3);
  EXPECT_EQ(Send({"0912"}, "30005678"), 6);
  EXPECT_EQ(Send({"0912"}, "30009999", true), 11);
  EXPECT_EQ(Send({"0912"}, "30002002", false, "blocked", "blocked-pass"), 2);
  EXPECT_EQ(Send({"0912"}, "30002003", false, "noapi", "noapi-pass"), 10);
  EXPECT_EQ(Send({"1", "2", "3", "4"}, "30002004", false, "trial", "trial-pass"), 4);
  EXPECT_EQ(Send({"1", "2", "3"}, "30002004", false, "trial", "trial-pass"), 8);
}

TEST_F(ClientRoundTripTest, DeliveryReportReadsStatesPairedWithNumbers) {
  ASSERT_EQ(Send({"09121234567", "09000000009"}), 0);
  // Marker values, so that a call which clears or fills the arrays on a refusal can be told from
  // one that leaves them as they were.
  sms::ArrayOfString numbers{"left alone"};
  sms::ArrayOfInteger states{42};
  EXPECT_EQ(sms::TSendSmsWS::GetBatchDelivery("demo", "demo-pass", lastBatchId_, numbers, states, 1, 10, context_),
            -5);
  EXPECT_EQ(numbers, sms::ArrayOfString{"left alone"});

  // The clock moves only when told to, so the report is not ready before this step however slow
  // the machine is, and no real waiting is needed after it.
  clock_.Advance(minutes(2));
  EXPECT_EQ(sms::TSendSmsWS::GetBatchDelivery("demo", "demo-pass", lastBatchId_, numbers, states, 1, 10, context_),
            0);
  // The marker is gone: a successful call replaces the contents and does not append. A state
  // belongs to the number at the same index, so 09000000009 has state 9.
  EXPECT_EQ(numbers, (sms::ArrayOfString{"09121234567", "09000000009"}));
  EXPECT_EQ(states, (sms::ArrayOfInteger{1, 9}));
}

TEST_F(ClientRoundTripTest, InboxCountsTheDemoAccountsReadMessages) {
  // The same inbox gives 3 with the flag set and 1 with it clear, so a flag lost or inverted on
  // the way would show.
  EXPECT_EQ(sms::TSendSmsWS::GetInboxCount("demo", "demo-pass", true, context_), 3);
  EXPECT_EQ(sms::TSendSmsWS::GetInboxCount("demo", "demo-pass", false, context_), 1);
}

TEST_F(ClientRoundTripTest, SentMessagesReadWithEveryField) {
  ASSERT_EQ(Send({"09121234567"}, "30001234", true), 0);
  sms::ArrayOfMessageInfoRec messages;
  sms::TSendSmsWS::GetMessages("demo", "demo-pass", 2, {"30001234"}, 1, 10, messages, context_);
  // This has to stop the test, because the next line takes a reference to the first element.
  ASSERT_EQ(messages.size(), 1u);
  const sms::TMessageInfoRec& sent = messages[0];
  EXPECT_EQ(sent.MessageId, lastBatchId_);
  EXPECT_EQ(sent.UserId, 7);
  EXPECT_EQ(sent.Tariff, 1) << "the batch's cost: one part to one recipient";
  EXPECT_EQ(sent.Content, "سلام، این یک آزمایش است");
  EXPECT_EQ(sent.MessageType, 2);
  EXPECT_EQ(sent.Sender, "30001234");
  EXPECT_EQ(sent.Receiver, "09121234567");
  EXPECT_TRUE(sent.Flash);
  EXPECT_EQ(sent.Pages, 1);
  EXPECT_EQ(sent.Lang, 1);
  EXPECT_EQ(sent.Status, 1);
  EXPECT_EQ(sent.Title, "خط اختصاصی");
  EXPECT_EQ(sent.Count, 1);
  EXPECT_EQ(sent.Description, "");
  EXPECT_TRUE(sent.IsRead);
  // The client takes its fixed 270 minutes off the service's clock; with the machine at
  // UTC it reads back the moment the batch was accepted.
  const auto accepted = clock_.Now();
  // The manual clock has not moved since the send, so Now() is still the moment of acceptance. At
  // 07:04:22 UTC the service writes 11:34:22, and 270 minutes less is 07:04:22 again. The cast
  // drops whatever is finer than a millisecond, which the text does not carry.
  EXPECT_EQ(sent.ActionDateTime.time_since_epoch(),
            duration_cast<milliseconds>(accepted.time_since_epoch()));
}

TEST_F(ClientRoundTripTest, ReceivedMessagesListWithTheirSenders) {
  sms::ArrayOfMessageInfoRec messages;
  sms::TSendSmsWS::GetMessages("demo", "demo-pass", 1, {"30001234"}, 1, 2, messages, context_);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].MessageType, 1);
  EXPECT_EQ(messages[0].Receiver, "30001234");
  EXPECT_FALSE(messages[0].Sender.empty());
  EXPECT_FALSE(messages[0].IsRead);
  EXPECT_TRUE(messages[1].IsRead);
}

// With every batch failing after it is acted on, each kind of broken answer reaches the client
// as a failure after its request went out in full, and the batch is sent all the same: the
// credit drops and the service's list shows it.
class FailedAfterActing : public ::testing::TestWithParam<std::pair<FailAs, sms::FailureKind>> {};

TEST_P(FailedAfterActing, ReachesTheClientAsAMaybeForABatchTheServiceSent) {
  testing::ManualClock clock;
  SmsService service(LoadAccounts(SANDBOX_DEMO_ACCOUNTS), clock);
  // Only sends are made to fail. The credit and list calls below pass through the same endpoint
  // and succeed, which is how the test sees what the service did.
  DroppedExchanges failing({0, 0, 5, 1, GetParam().first});
  const SoapEndpoint endpoint(service, &failing);
  HttpServer server(endpoint, {"127.0.0.1", 0, seconds(10), 2}, nullptr);
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = server.Url();
  // The Oversize answer has to be larger than this limit for the client to report TooLarge.
  settings.maxReplyBytes = 1024 * 1024;
  const sms::Client client(settings);

  const sms::Outcome<sms::SendResult> sent =
      client.SendBatchSms("demo", "demo-pass", {"09121234567"}, "30001234", "one", false);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.failure().kind, GetParam().second) << sent.failure().detail;
  // The kind alone does not settle whether the batch may have gone out: a cut reply is reported as
  // Connect. This flag tells a caller that sending again could send the batch twice.
  EXPECT_TRUE(sent.failure().requestSentInFull) << sent.failure().detail;
  const sms::Outcome<double> credit = client.GetCredit("demo", "demo-pass");
  ASSERT_TRUE(credit);
  EXPECT_EQ(credit.value(), 5000 - 1);
  const auto listed = client.GetMessages("demo", "demo-pass", 2, {"30001234"}, 1, 10);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].Receiver, "09121234567");
}

// Gives each case a readable test name. Names within a suite must be unique, so a new FailAs value
// needs its own case here: two values falling through to "Other" would clash.
std::string KindName(FailAs failAs) {
  switch (failAs) {
    case FailAs::Http500: return "Http500";
    case FailAs::Html: return "Html";
    case FailAs::Oversize: return "Oversize";
    case FailAs::Cut: return "Cut";
  }
  return "Other";
}

// Each way of breaking the reply is paired with the failure kind the client must report for it.
INSTANTIATE_TEST_SUITE_P(Kinds, FailedAfterActing,
                         ::testing::Values(std::pair{FailAs::Http500, sms::FailureKind::HttpStatus},
                                           std::pair{FailAs::Html, sms::FailureKind::NotServiceReply},
                                           std::pair{FailAs::Oversize, sms::FailureKind::TooLarge},
                                           std::pair{FailAs::Cut, sms::FailureKind::Connect}),
                         [](const auto& info) { return KindName(info.param.first); });

}  // namespace
}  // namespace sandbox
