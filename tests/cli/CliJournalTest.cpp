// Every send goes through the send journal, against the real sandbox losing requests and
// replies on purpose: each send ends accepted or surely not sent, the credit drops once per
// accepted batch, nothing is sent twice; a program killed mid-call leaves a row that
// history --settle settles; a journal that cannot be used stops the send.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "CliHarness.h"
#include "HoldingProxy.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class CliJournal : public CliHarness {
 protected:
  // The service's clock at this machine's pace, so listed times meet the journal's.
  void StartDropping(const std::vector<std::string>& options) { StartSandbox("1", options); }

  double Credit() { return CliJson({"credit"})["credit"].get<double>(); }

  json Send(const std::string& text, int status, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"send", "--from", kDemoLine, "--to", "09121234567",
                                       "--text", text};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return CliJson(arguments, status);
  }

  // Sends text through the proxy holding its call in this mode, and kills the program with
  // SIGKILL at that moment; the proxy passes everything through after.
  void KillMidCall(HoldingProxy& proxy, HoldingProxy::Mode mode, const std::string& text) {
    proxy.SetMode(mode);
    const pid_t cli = SpawnCli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", text});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (proxy.Held() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ::kill(cli, SIGKILL);
    ::waitpid(cli, nullptr, 0);
    proxy.SetMode(HoldingProxy::Mode::PassThrough);
    ASSERT_EQ(proxy.Held(), 1);
  }

  json History() { return CliJson({"history", "--count", "100"})["batches"]; }

  // How often the service lists a text among the sent messages.
  int Listed(const std::string& text) {
    int found = 0;
    const json listed = CliJson({"messages", "--type", "out", "--all", "--count", "100"});
    for (const json& message : listed["messages"]) {
      found += message["content"] == text;
    }
    EXPECT_TRUE(listed["messages"].is_array()) << listed;
    return found;
  }

  // The sandbox's log lines arrive a moment after its answer: waits until at least expected
  // are there (or a deadline), then counts them all.
  int SendRequestsLogged(int expected) const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int count = 0;
    do {
      const std::string log = sandbox_->Log();
      count = 0;
      for (auto at = log.find("SendBatchSms"); at != std::string::npos; at = log.find("SendBatchSms", at + 1)) {
        ++count;
      }
    } while (count < expected && std::chrono::steady_clock::now() < deadline &&
             (std::this_thread::sleep_for(10ms), true));
    return count;
  }

  std::filesystem::path JournalFile() const { return home_ / ".local/state/smsdesk/sending.sqlite"; }
};

TEST_F(CliJournal, ALostReplyOfAnAcceptedBatchEndsAcceptedWithItsBatchId) {
  StartDropping({"--drop-replies", "1"});
  const json sent = Send("lost reply", 0);
  EXPECT_EQ(sent["accepted"], true);
  EXPECT_EQ(sent["reconciled"], true);
  ASSERT_TRUE(sent["batchId"].is_number_integer()) << sent;
  EXPECT_EQ(Credit(), 5000 - 1);
  EXPECT_EQ(Listed("lost reply"), 1);
  EXPECT_EQ(SendRequestsLogged(1), 1) << "nothing is sent again";

  const json history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["state"], "accepted");
  EXPECT_EQ(history[0]["reconciled"], true);
  EXPECT_EQ(history[0]["batchId"], sent["batchId"]);
  EXPECT_EQ(history[0]["recipients"], json::array({"09121234567"}));
  EXPECT_EQ(history[0]["user"], kDemoUser);
  EXPECT_EQ(std::ifstream(JournalFile(), std::ios::binary).good(), true);
}

TEST_F(CliJournal, TheSameBatchAgainWithinTenMinutesIsSentWithAWarning) {
  StartDropping({});
  const json first = Send("twice", 0);
  const auto again = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "twice"});
  EXPECT_EQ(again.exitStatus, 0) << again.errorOutput;
  EXPECT_NE(again.errorOutput.find("smsdesk-cli: warning: the service accepted the same batch less "
                                   "than 10 minutes ago (batch id " +
                                   std::to_string(first["batchId"].get<int>()) + ", journal row 1)"),
            std::string::npos)
      << again.errorOutput;
  EXPECT_EQ(Listed("twice"), 2) << "a script may mean it";

  const auto other = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "once"});
  EXPECT_EQ(other.errorOutput.find("warning"), std::string::npos) << other.errorOutput;
}

TEST_F(CliJournal, ALostRequestEndsSurelyNotSentAndCostsNothing) {
  StartDropping({"--drop-requests", "1"});
  const json sent = Send("lost request", 3);
  EXPECT_EQ(sent["accepted"], false);
  EXPECT_EQ(sent["reconciled"], true);
  EXPECT_EQ(sent["error"]["maybeSent"], false);
  EXPECT_EQ(sent["error"]["kind"], "connect");
  EXPECT_EQ(Credit(), 5000);
  EXPECT_EQ(Listed("lost request"), 0);
  EXPECT_EQ(SendRequestsLogged(1), 1);
  const json history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["state"], "not-sent");
  EXPECT_EQ(history[0]["reconciled"], true);
}

TEST_F(CliJournal, MixedLossesEndEverySendKnownAndChargeEachAcceptedBatchOnce) {
  StartDropping({"--drop-requests", "0.3", "--drop-replies", "0.3", "--seed", "11"});
  int accepted = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string text = "mixed " + std::to_string(i);
    const auto result = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", text, "--json"});
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 3) << result.errorOutput;
    accepted += result.exitStatus == 0;
    EXPECT_EQ(Listed(text), result.exitStatus == 0 ? 1 : 0) << text;
  }
  EXPECT_EQ(Credit(), 5000 - accepted);
  EXPECT_EQ(SendRequestsLogged(6), 6);
  for (const json& row : History()) {
    EXPECT_TRUE(row["state"] == "accepted" || row["state"] == "not-sent") << row;
  }
}

TEST_F(CliJournal, AJournalThatCannotBeUsedStopsTheSendUnlessToldOtherwise) {
  StartSandbox();
  std::filesystem::create_directories(JournalFile().parent_path());
  const std::string garbage(4096, 'x');
  std::ofstream(JournalFile(), std::ios::binary) << garbage;

  const auto refused = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "hi"});
  EXPECT_EQ(refused.exitStatus, 7);
  EXPECT_NE(refused.errorOutput.find("nothing was sent"), std::string::npos) << refused.errorOutput;
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput));
  EXPECT_NE(refused.errorOutput.find(JournalFile().string()), std::string::npos) << refused.errorOutput;
  EXPECT_EQ(SendRequestsLogged(0), 0);

  Send("hi", 0, {"--no-journal"});
  EXPECT_EQ(SendRequestsLogged(1), 1);
  std::ifstream kept(JournalFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage) << "left as it was";
}

// Killed mid-call with SIGKILL, at the moment the relay holds the call.
class CliKilled : public CliJournal, public ::testing::WithParamInterface<HoldingProxy::Mode> {};

TEST_P(CliKilled, LeavesASendingRowThatSettlingDecides) {
  const bool serviceActed = GetParam() == HoldingProxy::Mode::HoldReply;
  StartDropping({});
  const std::string sandboxUrl = sandbox_->EndpointUrl();
  const auto portStart = sandboxUrl.rfind(':') + 1;
  HoldingProxy proxy(static_cast<std::uint16_t>(std::stoi(sandboxUrl.substr(portStart))));
  environment_["SMSDESK_ENDPOINT"] = proxy.Url("/SendService.svc");

  KillMidCall(proxy, GetParam(), "killed");
  if (HasFatalFailure()) return;

  const json before = History();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0]["state"], "sending");

  const json settled = CliJson({"history", "--settle"}, 0);
  ASSERT_EQ(settled["batches"].size(), 1u) << settled;
  EXPECT_EQ(settled["batches"][0]["was"], "sending");
  EXPECT_EQ(settled["batches"][0]["state"], serviceActed ? "accepted" : "not-sent");
  EXPECT_EQ(Credit(), serviceActed ? 4999 : 5000);
  EXPECT_EQ(Listed("killed"), serviceActed ? 1 : 0);

  // Settled once: a second settle finds nothing open and sends nothing.
  EXPECT_EQ(CliJson({"history", "--settle"}, 0)["batches"].size(), 0u);
  EXPECT_EQ(SendRequestsLogged(serviceActed ? 1 : 0), serviceActed ? 1 : 0);
}

// A script's `until smsdesk-cli send ...; do sleep 5; done` after a program died mid-call: the
// same batch is held while its row is open, and goes again only when settled or forced.
TEST_F(CliJournal, ARetryByHandOfABatchStillOpenIsHeldUntilSettledOrForced) {
  StartDropping({});
  const std::string sandboxUrl = sandbox_->EndpointUrl();
  HoldingProxy proxy(static_cast<std::uint16_t>(std::stoi(sandboxUrl.substr(sandboxUrl.rfind(':') + 1))));
  environment_["SMSDESK_ENDPOINT"] = proxy.Url("/SendService.svc");
  KillMidCall(proxy, HoldingProxy::Mode::HoldReply, "again");
  if (HasFatalFailure()) return;
  const std::int64_t open = History()[0]["row"].get<std::int64_t>();

  for (int retry = 0; retry < 2; ++retry) {
    const auto held = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "again", "--json"});
    EXPECT_EQ(held.exitStatus, 4) << held.errorOutput;
    EXPECT_EQ(json::parse(held.output)["journalRow"], open) << held.output;
    EXPECT_NE(held.errorOutput.find("history --settle"), std::string::npos) << held.errorOutput;
  }
  EXPECT_EQ(SendRequestsLogged(1), 1) << "a held batch went out";
  Send("another text", 0);  // only the same batch is held
  EXPECT_EQ(Send("again", 0, {"--force"})["accepted"], true);
  EXPECT_EQ(SendRequestsLogged(3), 3);
  EXPECT_EQ(Listed("again"), 2) << "sent twice only because --force said so";
}

INSTANTIATE_TEST_SUITE_P(Moments, CliKilled,
                         ::testing::Values(HoldingProxy::Mode::HoldRequest, HoldingProxy::Mode::HoldReply),
                         [](const auto& info) {
                           return info.param == HoldingProxy::Mode::HoldRequest ? std::string("BeforeTheRequest")
                                                                                 : std::string("AfterTheRequest");
                         });

// A service whose clock is off by an hour either way: its Date header and its listed times
// say so, and a lost reply or a lost request is settled on that clock.
struct ClockOff {
  const char* name;
  const char* minutes;
  const char* drop;
};

void PrintTo(const ClockOff& row, std::ostream* out) { *out << row.name; }

class CliServiceClock : public CliJournal, public ::testing::WithParamInterface<ClockOff> {};

TEST_P(CliServiceClock, SettlesALostExchangeOnTheServicesOwnClock) {
  const bool acted = std::string(GetParam().drop) == "--drop-replies";
  StartDropping({GetParam().drop, "1", "--clock-offset", GetParam().minutes});
  const json sent = Send("clock off", acted ? 0 : 3);
  EXPECT_EQ(sent["accepted"], acted) << sent;
  EXPECT_EQ(sent["reconciled"], true) << sent;
  EXPECT_EQ(Credit(), acted ? 4999 : 5000);
  EXPECT_EQ(Listed("clock off"), acted ? 1 : 0);
  EXPECT_EQ(SendRequestsLogged(1), 1) << "nothing is sent again";
  const json history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["state"], acted ? "accepted" : "not-sent") << history[0];
}

INSTANTIATE_TEST_SUITE_P(Offsets, CliServiceClock,
                         ::testing::Values(ClockOff{"BehindLostReply", "-60", "--drop-replies"},
                                           ClockOff{"BehindLostRequest", "-60", "--drop-requests"},
                                           ClockOff{"AheadLostReply", "60", "--drop-replies"},
                                           ClockOff{"AheadLostRequest", "60", "--drop-requests"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sandbox whose batches move on 60 times faster, up long enough for that pace to have put its
// clock well past the tolerance had its listed times run at it: a batch in flight when the
// program died is still found.
TEST_F(CliJournal, ALostReplyUnderAFastTimeScaleIsSettled) {
  StartSandbox("60");
  const auto started = std::chrono::steady_clock::now();
  const std::string sandboxUrl = sandbox_->EndpointUrl();
  HoldingProxy proxy(static_cast<std::uint16_t>(std::stoi(sandboxUrl.substr(sandboxUrl.rfind(':') + 1))));
  environment_["SMSDESK_ENDPOINT"] = proxy.Url("/SendService.svc");
  Send("before", 0);
  std::this_thread::sleep_until(started + 12s);

  KillMidCall(proxy, HoldingProxy::Mode::HoldReply, "in flight");
  if (HasFatalFailure()) return;

  const json settled = CliJson({"history", "--settle"}, 0);
  ASSERT_EQ(settled["batches"].size(), 1u) << settled;
  EXPECT_EQ(settled["batches"][0]["state"], "accepted") << settled;
  EXPECT_EQ(Credit(), 4998);
  EXPECT_EQ(Listed("in flight"), 1);
  EXPECT_EQ(SendRequestsLogged(2), 2);
}

}  // namespace
