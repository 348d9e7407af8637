// Campaigns of 10,000 recipients from CSV and XLSX files made here, run by the real
// smsdesk-cli against the real sandbox: with requests and replies lost and the program
// killed at random moments, the sandbox's own list still shows every recipient exactly
// once, and the credit fell by exactly what the accepted batches cost.
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <random>

#include "CampaignFixture.h"
#include "DelayRelay.h"

namespace {

using namespace campaign_testing;
using nlohmann::json;

TEST_F(Campaign, FromCsvWithMergeFieldsEveryRecipientOnce) {
  StartSandboxWith(100000);
  const std::size_t parts = New({"--csv", WriteCsv().string()});
  EXPECT_EQ(parts, kRecipients);
  const auto run = Cli({"campaign", "run", "spring", "--parallel", "4"});
  EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
  EXPECT_EQ(run.errorOutput, "");  // no progress where standard error is not a terminal
  ExpectEveryRecipientOnce();
  std::size_t charged = 0;
  const std::multiset<std::string> listed = Listed(charged);
  EXPECT_EQ(charged, parts);
}

TEST_F(Campaign, FromXlsxWithRepliesLostAQuarterOfTheTime) {
  StartSandboxWith(100000, {"--drop-replies", "0.25", "--seed", "7"});
  New({"--xlsx", WriteXlsx().string(), "--sheet", "Customers", "--column", "mobile"});
  const auto run = Cli({"campaign", "run", "spring", "--parallel", "2"});
  EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
  ExpectEveryRecipientOnce();
}

// Through a relay that counts connections: with keep-alive each of the calls at once keeps its
// connection for batch after batch; without it every batch has a connection of its own.
TEST_F(Campaign, WithKeepAliveTheBatchesShareTheConnectionsOfTheCallsAtOnce) {
  StartSandboxWith(100000);
  const std::string sandboxUrl = sandbox_->EndpointUrl();
  const std::size_t portStart = sandboxUrl.rfind(':') + 1;
  const auto sandboxPort = static_cast<std::uint16_t>(std::stoi(sandboxUrl.substr(portStart)));
  for (const bool keepAlive : {true, false}) {
    SCOPED_TRACE(keepAlive ? "keep-alive" : "no keep-alive");
    const test_support::DelayRelay relay(sandboxPort, std::chrono::milliseconds(0));
    environment_["SMSDESK_ENDPOINT"] = sandboxUrl.substr(0, portStart) + std::to_string(relay.Port()) +
                                       sandboxUrl.substr(sandboxUrl.find('/', portStart));
    const std::string name = keepAlive ? "kept" : "each-its-own";
    New({"--csv", WriteCsv().string()}, name);
    const std::size_t planning = relay.Connections();
    std::vector<std::string> run{"campaign", "run", name, "--parallel", "4"};
    if (keepAlive) run.push_back("--keep-alive");
    const auto result = Cli(run);
    ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(CliJson({"campaign", "status", name}).value("sent", 0u), kRecipients);
    const std::size_t connections = relay.Connections() - planning;
    if (keepAlive) {
      EXPECT_LE(connections, 4u);
    } else {
      EXPECT_GE(connections, kRecipients / 100);
    }
  }
}

// The kill soak (ctest label "campaign"): two campaigns at a time, run by several programs at
// once and each killed at random moments while the sandbox loses requests and replies, for
// SMSDESK_CAMPAIGN_SOAK_SECONDS (a few seconds in the suite; scripts/soak.sh --campaign runs
// it for a minute). The seed, given in SMSDESK_CAMPAIGN_SOAK_SEED or made at random, is
// printed so that a failure can be rerun.
class CampaignSoak : public Campaign {
 protected:
  static std::string Variable(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
  }

  // Runs the campaigns all at once, and the first of them twice at once, so that three
  // programs write the journal together; each run has one to four calls at a time and is
  // killed at a random moment. After 20 such rounds each campaign is run to its end. How
  // many runs were cut short.
  int RunKilledAtRandomMoments(const std::vector<std::string>& campaigns, std::mt19937& random) {
    std::uniform_int_distribution<int> moment(5, 120);
    std::uniform_int_distribution<int> calls(1, 4);
    std::vector<std::string> runs = campaigns;
    runs.push_back(campaigns.front());
    int killed = 0;
    for (int kill = 0; kill < 20; ++kill) {
      std::vector<std::future<test_support::ProcessResult>> results;
      for (const std::string& campaign : runs) {
        const test_support::ProcessRun run{
            {SMSDESK_CLI_EXECUTABLE, "campaign", "run", campaign, "--parallel", std::to_string(calls(random))},
            "",
            environment_,
            std::chrono::milliseconds(moment(random))};
        results.push_back(std::async(std::launch::async, [run] { return test_support::RunProcess(run); }));
      }
      for (auto& result : results) killed += result.get().exitStatus == -1;
    }
    for (const std::string& campaign : campaigns) {
      int status = -1;
      for (int attempt = 0; attempt < 5 && status != 0; ++attempt) {
        status = Cli({"campaign", "run", campaign, "--parallel", "4"}).exitStatus;
      }
      EXPECT_EQ(status, 0) << campaign;
    }
    return killed;
  }

  // Rounds of two campaigns against the sandbox started with these options, for the soak's
  // time; at the end every recipient was sent to once and the credit fell by what was charged.
  void Soak(const std::vector<std::string>& sandboxOptions, unsigned seed) {
    const double seconds = std::stod(Variable("SMSDESK_CAMPAIGN_SOAK_SECONDS", "3"));
    std::cout << "campaign soak: " << seconds << " s, seed " << seed << std::endl;
    SCOPED_TRACE("SMSDESK_CAMPAIGN_SOAK_SEED=" + std::to_string(seed));
    std::vector<std::string> options = sandboxOptions;
    options.insert(options.end(), {"--seed", std::to_string(seed)});
    StartSandboxWith(1e9, options);
    std::mt19937 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::string> campaigns;
    int killed = 0;
    do {
      std::vector<std::string> round;
      for (const char* part : {"a", "b"}) {
        const std::string name = "round-" + std::to_string(campaigns.size() / 2 + 1) + part;
        New({"--csv", WriteCsv(campaigns.size() * kRecipients).string()}, name);
        campaigns.push_back(name);
        round.push_back(name);
      }
      killed += RunKilledAtRandomMoments(round, random);
    } while (std::chrono::steady_clock::now() < end && !HasFailure());
    EXPECT_GE(killed, 5) << "the runs were to be cut short";
    ExpectEveryRecipientOnce(campaigns);
    std::cout << "campaign soak: " << campaigns.size() << " campaigns of " << kRecipients << " recipients, "
              << killed << " runs killed" << std::endl;
  }

  static unsigned Seed() {
    return static_cast<unsigned>(
        std::stoul(Variable("SMSDESK_CAMPAIGN_SOAK_SEED", std::to_string(std::random_device()()))));
  }
};

TEST_F(CampaignSoak, KilledAtRandomMomentsWithRequestsAndRepliesLostEveryRecipientOnce) {
  Soak({"--drop-requests", "0.1", "--drop-replies", "0.25"}, Seed());
}

// A fifth of the batches are acted on and then answered with what is not the service's reply
// (one way to fail per seed): each is a maybe, settled from the list, never sent again.
TEST_F(CampaignSoak, KilledAtRandomMomentsWithRepliesBrokenAfterActingEveryRecipientOnce) {
  const unsigned seed = Seed();
  const char* kinds[] = {"http-500", "html", "oversize", "cut"};
  const char* kind = kinds[seed % 4];
  std::cout << "campaign soak: broken replies answered as " << kind << std::endl;
  Soak({"--drop-requests", "0.1", "--fail-after-acting", "0.2", "--fail-as", kind}, seed);
}

// Its Date header and listed times an hour behind this machine's: lost replies are found and
// lost requests settled on its clock, never on the one the client assumes.
TEST_F(CampaignSoak, WithTheServicesClockAnHourBehindEveryRecipientOnce) {
  Soak({"--drop-requests", "0.1", "--drop-replies", "0.25", "--clock-offset", "-60"}, Seed());
}

TEST_F(Campaign, CreditRunningOutHalfWayKeepsThePlaceAndStatusShowsWhatIsLeft) {
  StartSandboxWith(5000);
  New({"--csv", WriteCsv().string()});
  const auto run = Cli({"campaign", "run", "spring"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errorOutput.find("stopped by code 8"), std::string::npos) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("5000 recipients are left"), std::string::npos) << run.errorOutput;

  const json status = CliJson({"campaign", "status", "spring"});
  EXPECT_EQ(status.value("sent", 0u), 5000u);
  EXPECT_EQ(status.value("pending", 0u), 5000u);
  ASSERT_EQ(status["batchList"].size(), 100u);
  EXPECT_EQ(status["batchList"][49]["state"], "sent");
  EXPECT_EQ(status["batchList"][50]["state"], "pending");
  EXPECT_EQ(status["batchList"][50]["code"], 8);
  EXPECT_EQ(Credit(), 0);

  const json listed = CliJson({"campaign", "list"});
  EXPECT_EQ(listed["command"], "campaign list");
  const json& list = listed["campaigns"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "spring");
  EXPECT_EQ(list[0]["pending"], 5000);
}

// run --dry-run prints what a run would send now, beside the credit, and sends nothing: before
// the first run, and after a run the credit stopped half-way.
TEST_F(Campaign, RunDryRunSaysWhatWouldGoAndSendsNothing) {
  StartSandboxWith(5000);
  New({"--csv", WriteCsv().string()});
  const auto before = Cli({"campaign", "run", "spring", "--dry-run"});
  EXPECT_EQ(before.exitStatus, 0) << before.errorOutput;
  EXPECT_NE(before.output.find("would send  100 batches to 10000 recipients\n"), std::string::npos) << before.output;
  EXPECT_NE(before.output.find("cost        10000 SMS parts\n"), std::string::npos) << before.output;
  EXPECT_NE(before.output.find("credit      5000\n"), std::string::npos) << before.output;
  EXPECT_NE(before.errorOutput.find("the credit of 5000 covers 5000 of the 10000 recipients"), std::string::npos)
      << before.errorOutput;
  std::size_t charged = 0;
  EXPECT_TRUE(Listed(charged).empty());
  EXPECT_EQ(Credit(), 5000);
  EXPECT_EQ(CliJson({"campaign", "status", "spring"}).value("pending", 0u), kRecipients);

  EXPECT_EQ(Cli({"campaign", "run", "spring"}).exitStatus, 1);  // the credit runs out half-way
  const json after = CliJson({"campaign", "run", "spring", "--dry-run"});
  EXPECT_EQ(after["command"], "campaign run");
  EXPECT_EQ(after["dryRun"], true);
  EXPECT_EQ(after["batches"], 50);
  EXPECT_EQ(after["recipients"], 5000);
  EXPECT_EQ(after["parts"], 5000);
  EXPECT_EQ(after["credit"], 0);
  EXPECT_EQ(Listed(charged).size(), 5000u);
}

TEST_F(Campaign, DryRunShowsThePlanAndStoresNothing) {
  StartSandboxWith(100);
  Write("opted-out.txt", "0912 000 0001\n9120000002\n");
  Cli({"opt-out", "add", "+98 912 000 0003"});
  const json plan = CliJson({"campaign", "new", "spring", "--from", kLine, "--csv", WriteCsv().string(), "--text",
                             "سلام {name}", "--opt-out", (home_ / "opted-out.txt").string(), "--dry-run"});
  EXPECT_EQ(plan["dryRun"], true);
  EXPECT_EQ(plan["optedOut"], 3);
  EXPECT_EQ(plan["recipients"], kRecipients - 3);
  EXPECT_EQ(plan["batches"], kRecipients - 3);  // each name its own text
  EXPECT_EQ(plan["credit"], 100);
  EXPECT_EQ(plan["texts"][0], "سلام Customer 0");
  EXPECT_EQ(CliJson({"campaign", "list"})["campaigns"].size(), 0u);
  EXPECT_EQ(Credit(), 100);
  const auto missing = Cli({"campaign", "new", "spring", "--from", kLine, "--csv", WriteCsv().string(), "--text",
                            "Hi {surname}"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(missing.errorOutput)) << missing.errorOutput;
}

}  // namespace
