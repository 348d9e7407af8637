// A call run on another thread ends as soon as its caller asks it to stop, at whatever
// step of the exchange it is.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "ServiceFixtures.h"
#include <smsdesk/Client.h>

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedServer;
using testing::ScriptStep;

// Far longer than the wait below: only the stop request can end the call in time.
constexpr auto kReplyTimeout = 10min;
constexpr auto kDeadline = 10s;

TEST(AbandonedCall, EndsAsAFailureWhileTheServiceIsSilent) {
  std::promise<double> credit;
  std::stop_source stop;
  std::vector<ExchangeFailureReport> reports;
  std::jthread caller;  // declared before the server, so a failing test still ends
  ScriptedServer server({ScriptStep{"", false}});

  ServiceContext context{testing::SettingsFor(server, kReplyTimeout),
                         [&reports](const ExchangeFailureReport& report) { reports.push_back(report); },
                         {}, stop.get_token()};
  caller = std::jthread([&] { credit.set_value(TSendSmsWS::GetCredit("u1", "p1", context)); });
  ASSERT_TRUE(server.WaitForRequests(1, kDeadline));

  stop.request_stop();
  std::future<double> ended = credit.get_future();
  ASSERT_EQ(ended.wait_for(kDeadline), std::future_status::ready);
  EXPECT_EQ(ended.get(), 0.0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().detail, "the call was abandoned; the request was sent in full");
}

// Abandoned after its request went out, a send may still have been taken, and says so: the
// journal then asks the service's list instead of counting the batch as unsent.
TEST(AbandonedCall, AfterTheRequestWentOutTheSendMayHaveBeenTaken) {
  std::stop_source stop;
  std::jthread caller;
  ScriptedServer server({ScriptStep{"", false}});
  const Client client(testing::SettingsFor(server, kReplyTimeout), {}, stop.get_token());
  std::promise<Outcome<SendResult>> sent;
  caller = std::jthread([&] { sent.set_value(client.SendBatchSms("u1", "p1", {"09120000001"}, "3000", "hi", false)); });
  ASSERT_TRUE(server.WaitForRequests(1, kDeadline));

  stop.request_stop();
  std::future<Outcome<SendResult>> ended = sent.get_future();
  ASSERT_EQ(ended.wait_for(kDeadline), std::future_status::ready);
  const Outcome<SendResult> outcome = ended.get();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.failure().kind, FailureKind::Abandoned);
  EXPECT_TRUE(outcome.failure().requestSentInFull);
  EXPECT_TRUE(outcome.failure().detail.starts_with("the call was abandoned")) << outcome.failure().detail;
}

TEST(AbandonedCall, StoppedBeforeItStartsSendsNothing) {
  ScriptedServer server({testing::HttpReply(200, "")});
  std::stop_source stop;
  stop.request_stop();
  std::size_t notices = 0;
  const ServiceContext context{testing::SettingsFor(server),
                               [&notices](const ExchangeFailureReport&) { ++notices; }, {},
                               stop.get_token()};
  EXPECT_EQ(TSendSmsWS::GetInboxCount("u1", "p1", true, context), -1);
  EXPECT_EQ(notices, 1u);
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

}  // namespace
}  // namespace sms
