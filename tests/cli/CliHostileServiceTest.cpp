// The real smsdesk-cli against a service that acts on a batch and then answers with what is
// not its reply (an error status, a proxy's page, a reply over a limit or cut off, an id the
// client cannot hold, no reply at all), and, for contrast, one that refuses a batch without
// acting on it. Through `send` and through two runs of `campaign run`: no batch is ever acted
// on twice, and what the programs print and keep is what the service did.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "HostileService.h"

namespace {

using hostile::ActsFirst;
using hostile::HostileService;
using hostile::Misbehaviour;
using nlohmann::json;

struct HostileCase {
  const char* name;
  Misbehaviour misbehaviour;
};
void PrintTo(const HostileCase& row, std::ostream* out) { *out << row.name; }

constexpr double kCredit = 1000;

class CliHostileService : public CliHarness, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void Serve(int misbehavingSends) {
    service_ = std::make_unique<HostileService>(GetParam().misbehaviour, misbehavingSends, kCredit);
    environment_["SMSDESK_ENDPOINT"] = service_->Url();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    // The service lists a batch the moment it takes it: no need to wait long to look again.
    Write(".config/smsdesk/smsdesk.conf", "reply-timeout-ms = 500\nlisting-recheck-ms = 20\n");
  }

  // Every receiver the service acted on, with how many times.
  std::map<std::string, int> ActedReceivers() const {
    std::map<std::string, int> receivers;
    for (const hostile::ActedBatch& batch : service_->Acted()) {
      for (const std::string& receiver : batch.receivers) ++receivers[receiver];
    }
    return receivers;
  }

  std::unique_ptr<HostileService> service_;
};

TEST_P(CliHostileService, SendPrintsWhatTheServiceDidAndNeverSendsTwice) {
  Serve(1);
  const bool acts = ActsFirst(GetParam().misbehaviour);
  const auto first = Cli({"send", "--from", kDemoLine, "--to", "09120000001", "--text", "hostile", "--json"});
  const json printed = json::parse(first.output, nullptr, false);
  if (acts) {
    // The service took it: its list says so, and the send ends accepted under the listed id.
    EXPECT_EQ(first.exitStatus, 0) << first.errorOutput;
    EXPECT_EQ(printed["accepted"], true) << first.output;
    EXPECT_EQ(printed["batchId"], 5001) << first.output;
    EXPECT_NE(first.errorOutput.find("the service lists the batch: it was sent"), std::string::npos)
        << first.errorOutput;
  } else {
    // It surely took nothing, and its list shows nothing: not sent, and nothing claims it may be.
    EXPECT_EQ(first.exitStatus, 3) << first.errorOutput;
    EXPECT_EQ(printed["reconciled"], true) << first.output;
    EXPECT_EQ(printed["error"]["maybeSent"], false) << first.output;
    EXPECT_EQ(first.errorOutput.find("may have been accepted"), std::string::npos) << first.errorOutput;
    EXPECT_EQ(printed["error"]["detail"].get<std::string>().find("may have been accepted"), std::string::npos);
    EXPECT_NE(first.errorOutput.find("it was not sent, and sending it again is safe"), std::string::npos)
        << first.errorOutput;
  }
  const json history = CliJson({"history"})["batches"];
  ASSERT_EQ(history.size(), 1u) << history;
  EXPECT_EQ(history[0]["state"], acts ? "accepted" : "not-sent") << history;
  EXPECT_EQ(history[0]["reconciled"], true) << history;
  EXPECT_EQ(service_->Acted().size(), acts ? 1u : 0u);

  // Sent again by hand: what was sent is not sent again unasked, and what was not, goes once.
  if (!acts) {
    const auto again = Cli({"send", "--from", kDemoLine, "--to", "09120000001", "--text", "hostile"});
    EXPECT_EQ(again.exitStatus, 0) << again.errorOutput;
  }
  EXPECT_EQ(ActedReceivers(), (std::map<std::string, int>{{"09120000001", 1}}));
  EXPECT_EQ(service_->Credit(), kCredit - 1);
}

TEST_P(CliHostileService, TwoCampaignRunsSendEveryRecipientOnce) {
  // The first two sends misbehave (one that only refuses, so that the pause before its retry
  // stays short).
  Serve(ActsFirst(GetParam().misbehaviour) ? 2 : 1);
  std::string list;
  std::set<std::string> numbers;
  for (int at = 0; at < 250; ++at) {
    const std::string digits = std::to_string(at);
    numbers.insert("0912" + std::string(7 - digits.size(), '0') + digits);
    list += "0912" + std::string(7 - digits.size(), '0') + digits + "\n";
  }
  const auto made = Cli({"campaign", "new", "hostile", "--from", kDemoLine, "--to-file",
                         Write("numbers.txt", list).string(), "--text", "Spring sale"});
  ASSERT_EQ(made.exitStatus, 0) << made.errorOutput;

  const auto first = Cli({"campaign", "run", "hostile"});
  EXPECT_EQ(first.exitStatus, 0) << first.errorOutput;
  const int sendsAfterFirst = service_->Sends();
  const auto second = Cli({"campaign", "run", "hostile"});
  EXPECT_EQ(second.exitStatus, 0) << second.errorOutput;
  EXPECT_EQ(service_->Sends(), sendsAfterFirst) << "the second run found nothing left to send";

  const std::map<std::string, int> acted = ActedReceivers();
  EXPECT_EQ(acted.size(), numbers.size());
  for (const auto& [number, times] : acted) {
    EXPECT_EQ(times, 1) << number << " was sent to more than once";
    EXPECT_TRUE(numbers.contains(number)) << number;
  }
  EXPECT_EQ(service_->Acted().size(), 3u);
  EXPECT_EQ(service_->Credit(), kCredit - 250);
  const json status = CliJson({"campaign", "status", "hostile"});
  EXPECT_EQ(status.value("sent", 0u), 250u) << status;
  EXPECT_EQ(status.value("pending", 1u) + status.value("unknown", 1u) + status.value("refused", 1u), 0u) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliHostileService,
    ::testing::Values(HostileCase{"Status500", Misbehaviour::Status500},
                      HostileCase{"Status502", Misbehaviour::Status502},
                      HostileCase{"Status503", Misbehaviour::Status503},
                      HostileCase{"Status504", Misbehaviour::Status504},
                      HostileCase{"SoapFault", Misbehaviour::SoapFault},
                      HostileCase{"ProxyPage", Misbehaviour::ProxyPage},
                      HostileCase{"NotXml", Misbehaviour::NotXml},
                      HostileCase{"WrongShape", Misbehaviour::WrongShape},
                      HostileCase{"LengthOverTheCap", Misbehaviour::LengthOverTheCap},
                      HostileCase{"HeadOver64KiB", Misbehaviour::HeadOver64KiB},
                      HostileCase{"StartTagOver64KiB", Misbehaviour::StartTagOver64KiB},
                      HostileCase{"CutOff", Misbehaviour::CutOff},
                      HostileCase{"Gzip", Misbehaviour::Gzip},
                      HostileCase{"NoReply", Misbehaviour::NoReply},
                      HostileCase{"IdPast32Bits", Misbehaviour::IdPast32Bits},
                      HostileCase{"IdOf20Digits", Misbehaviour::IdOf20Digits},
                      HostileCase{"IdZero", Misbehaviour::IdZero},
                      HostileCase{"IdNegative", Misbehaviour::IdNegative},
                      HostileCase{"RefusedBeforeActing", Misbehaviour::RefusedBeforeActing}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
