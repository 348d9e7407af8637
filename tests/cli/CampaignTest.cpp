// Campaigns of 10,000 recipients from CSV and XLSX files made here, run by the real
// smsdesk-cli against the real sandbox: with requests and replies lost and the program
// killed at random moments, the sandbox's own list still shows every recipient exactly
// once, and the credit fell by exactly what the accepted batches cost.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "CliHarness.h"
#include "DelayRelay.h"
#include <smsdesk/Client.h>

namespace {

using nlohmann::json;

constexpr char kLine[] = "30001234";
constexpr std::size_t kRecipients = 10000;
const std::vector<std::string> kCities{"Tehran", "Shiraz", "Tabriz", "Mashhad"};

std::string Number(std::size_t index) {
  const std::string digits = std::to_string(index);
  return "0912" + std::string(7 - digits.size(), '0') + digits;
}

class Campaign : public CliHarness {
 protected:
  // A demo account that can take a whole campaign in one day, or not pay for it.
  void StartSandboxWith(double credit, std::vector<std::string> options = {}) {
    const std::filesystem::path accounts = Write(
        "accounts.txt",
        "account demo\n"
        "password-hash pbkdf2-sha256:10000:45695b18c0ee5ce32e0f121b3e15a3ec:"
        "2a8c6ce5119f113e75d346ef7c747ace99b9f6f147bc38a497ce9920ccbd0ccd\n"
        "credit " + std::to_string(static_cast<long long>(credit)) + "\n"
        "tariff 1\ndaily-limit 1000000\n"
        "line 30001234 private active flash line\n");
    options.insert(options.begin(), {"--accounts", accounts.string()});
    sandbox_ = std::make_unique<test_support::SandboxProcess>(SANDBOX_EXECUTABLE, options);
    environment_["SMSDESK_ENDPOINT"] = sandbox_->EndpointUrl();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    // The sandbox lists a batch the moment it takes it: no need to wait to look again.
    Write(".config/smsdesk/smsdesk.conf", "listing-recheck-ms = 20\n");
    initialCredit_ = Credit();
  }

  sms::Client Client() const {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = sandbox_->EndpointUrl();
    return sms::Client(settings);
  }

  double Credit() const {
    const auto credit = Client().GetCredit(kDemoUser, kDemoPassword);
    EXPECT_TRUE(credit) << credit.failure().detail;
    return credit ? credit.value() : -1;
  }

  // Every recipient of every batch the sandbox lists as sent, with the parts it charged.
  std::multiset<std::string> Listed(std::size_t& chargedParts) const {
    std::multiset<std::string> numbers;
    chargedParts = 0;
    const sms::Client client = Client();
    for (std::int32_t index = 1;; index += 1000) {
      const auto page = client.GetMessages(kDemoUser, kDemoPassword, 2, {kLine}, index, 1000);
      EXPECT_TRUE(page) << page.failure().detail;
      if (!page) break;
      for (const sms::TMessageInfoRec& record : page.value()) {
        std::size_t start = 0;
        while (true) {
          const std::size_t comma = record.Receiver.find(',', start);
          numbers.insert(record.Receiver.substr(start, comma - start));
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        chargedParts += static_cast<std::size_t>(record.Pages) * static_cast<std::size_t>(record.Count);
      }
      if (page.value().size() < 1000) break;
    }
    return numbers;
  }

  // The recipients numbered from `first` on.
  std::filesystem::path WriteCsv(std::size_t first = 0) {
    std::string csv = "\xEF\xBB\xBFname;mobile;city\r\n";
    for (std::size_t at = 0; at < kRecipients; ++at) {
      // Written as people write them: some in groups, some without the zero a sheet dropped.
      std::string number = Number(first + at);
      if (at % 3 == 1) number = number.substr(0, 4) + " " + number.substr(4, 3) + " " + number.substr(7);
      if (at % 3 == 2) number = number.substr(1);
      csv += "\"Customer " + std::to_string(at) + "\";" + number + ";" + kCities[at % kCities.size()] + "\r\n";
    }
    return Write("customers-" + std::to_string(first) + ".csv", csv);
  }

  std::filesystem::path WriteXlsx() {
    const std::filesystem::path file = home_ / "customers.xlsx";
    lxw_workbook* workbook = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Customers");
    worksheet_write_string(sheet, 0, 0, "city", nullptr);
    worksheet_write_string(sheet, 0, 1, "mobile", nullptr);
    for (std::size_t at = 0; at < kRecipients; ++at) {
      const auto row = static_cast<lxw_row_t>(at + 1);
      worksheet_write_string(sheet, row, 0, kCities[at % kCities.size()].c_str(), nullptr);
      if (at % 2 == 0) {
        worksheet_write_number(sheet, row, 1, std::stod(Number(at)), nullptr);  // its zero lost
      } else {
        worksheet_write_string(sheet, row, 1, Number(at).c_str(), nullptr);
      }
    }
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    return file;
  }

  // The list made into a campaign; its plan's cost in parts.
  std::size_t New(const std::vector<std::string>& list, const std::string& name = "spring") {
    std::vector<std::string> arguments{"campaign", "new", name, "--from", kLine};
    arguments.insert(arguments.end(), list.begin(), list.end());
    arguments.insert(arguments.end(), {"--text", "Our {city} shop opens on Friday"});
    const json plan = CliJson(arguments);
    EXPECT_EQ(plan.value("recipients", 0u), kRecipients);
    EXPECT_EQ(plan.value("batches", 0u), kRecipients / 100);
    EXPECT_EQ(plan.value("duplicates", 1u), 0u);
    EXPECT_EQ(plan.value("invalid", 1u), 0u);
    return plan.value("parts", 0u);
  }

  // What the sandbox took is the campaigns (each one's recipients numbered on from the last
  // one's), every recipient once, and what it charged is what it took.
  void ExpectEveryRecipientOnce(const std::vector<std::string>& campaigns = {"spring"}) {
    std::size_t chargedParts = 0;
    const std::multiset<std::string> listed = Listed(chargedParts);
    EXPECT_EQ(listed.size(), kRecipients * campaigns.size());
    std::size_t twice = 0;
    std::size_t missing = 0;
    for (std::size_t at = 0; at < kRecipients * campaigns.size(); ++at) {
      const std::size_t count = listed.count(Number(at));
      twice += count > 1;
      missing += count == 0;
    }
    EXPECT_EQ(twice, 0u) << "recipients who got the message more than once";
    EXPECT_EQ(missing, 0u) << "recipients who never got it";
    EXPECT_EQ(initialCredit_ - Credit(), static_cast<double>(chargedParts));
    for (const std::string& campaign : campaigns) {
      const json status = CliJson({"campaign", "status", campaign});
      EXPECT_EQ(status.value("sent", 0u), kRecipients) << campaign;
      EXPECT_EQ(status.value("pending", 1u) + status.value("unknown", 1u) + status.value("refused", 1u), 0u)
          << campaign;
    }
  }

  // Runs the campaign, killing the program at random moments up to 20 times (each run with one
  // to four calls at a time), then lets it finish; how many runs were cut short.
  int RunKilledAtRandomMoments(const std::string& campaign, std::mt19937& random) {
    std::uniform_int_distribution<int> moment(5, 120);
    std::uniform_int_distribution<int> calls(1, 4);
    int killed = 0;
    for (int kill = 0; kill < 20; ++kill) {
      test_support::ProcessRun run{
          {SMSDESK_CLI_EXECUTABLE, "campaign", "run", campaign, "--parallel", std::to_string(calls(random))},
          "",
          environment_,
          std::chrono::milliseconds(moment(random))};
      const test_support::ProcessResult result = test_support::RunProcess(run);
      if (result.exitStatus == 0) return killed;  // done before its moment came
      killed += result.exitStatus == -1;
    }
    int status = -1;
    for (int attempt = 0; attempt < 5 && status != 0; ++attempt) {
      status = Cli({"campaign", "run", campaign, "--parallel", "4"}).exitStatus;
    }
    EXPECT_EQ(status, 0) << campaign;
    return killed;
  }

  double initialCredit_ = 0;
};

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

// The kill soak (ctest label "campaign"): campaign after campaign, each killed at random
// moments while the sandbox loses requests and replies, for SMSDESK_CAMPAIGN_SOAK_SECONDS (a
// few seconds in the suite; scripts/soak.sh --campaign runs it for a minute). The seed, given
// in SMSDESK_CAMPAIGN_SOAK_SEED or made at random, is printed so that a failure can be rerun.
class CampaignSoak : public Campaign {
 protected:
  static std::string Variable(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
  }
};

TEST_F(CampaignSoak, KilledAtRandomMomentsWithRequestsAndRepliesLostEveryRecipientOnce) {
  const double seconds = std::stod(Variable("SMSDESK_CAMPAIGN_SOAK_SECONDS", "3"));
  const unsigned seed =
      static_cast<unsigned>(std::stoul(Variable("SMSDESK_CAMPAIGN_SOAK_SEED", std::to_string(std::random_device()()))));
  std::cout << "campaign soak: " << seconds << " s, seed " << seed << std::endl;
  SCOPED_TRACE("SMSDESK_CAMPAIGN_SOAK_SEED=" + std::to_string(seed));
  StartSandboxWith(1e9, {"--drop-requests", "0.1", "--drop-replies", "0.25", "--seed", std::to_string(seed)});
  std::mt19937 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> campaigns;
  int killed = 0;
  do {
    const std::string name = "round-" + std::to_string(campaigns.size() + 1);
    New({"--csv", WriteCsv(campaigns.size() * kRecipients).string()}, name);
    campaigns.push_back(name);
    killed += RunKilledAtRandomMoments(name, random);
  } while (std::chrono::steady_clock::now() < end && !HasFailure());
  EXPECT_GE(killed, 5) << "the runs were to be cut short";
  ExpectEveryRecipientOnce(campaigns);
  std::cout << "campaign soak: " << campaigns.size() << " campaigns of " << kRecipients << " recipients, "
            << killed << " runs killed" << std::endl;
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

  const json list = CliJson({"campaign", "list"});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "spring");
  EXPECT_EQ(list[0]["pending"], 5000);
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
  EXPECT_EQ(CliJson({"campaign", "list"}).size(), 0u);
  EXPECT_EQ(Credit(), 100);
  const auto missing = Cli({"campaign", "new", "spring", "--from", kLine, "--csv", WriteCsv().string(), "--text",
                            "Hi {surname}"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(missing.errorOutput)) << missing.errorOutput;
}

}  // namespace
