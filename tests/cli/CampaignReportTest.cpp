// campaign report and campaign new --from-report, run by the real smsdesk-cli against the
// real sandbox whose clock runs fast: the states a report ends with are the sandbox's own
// table of test numbers, its files read back by Python's csv module and openpyxl.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "DeliveryProgress.h"

namespace {

using nlohmann::json;

// Every test number whose state ends final, and the state the sandbox's table gives it.
std::map<std::string, int> FinalTestNumbers() {
  std::map<std::string, int> numbers;
  for (int code = 0; code <= 10; ++code) {
    const std::string number =
        std::string(sandbox::kMagicNumberPrefix) + (code < 10 ? "0" : "") + std::to_string(code);
    const sandbox::DeliveryState state = sandbox::RecipientState(number, std::chrono::hours(1));
    if (sandbox::IsFinal(state)) numbers[number] = static_cast<int>(state);
  }
  return numbers;
}

class CampaignReport : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    StartSandbox("600");
    environment_["SMSDESK_SERVICE_TIME_SCALE"] = "600";
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    expected_ = FinalTestNumbers();
    std::string list = "mobile,name\n";
    for (const auto& [number, state] : expected_) list += number + ",name " + number.substr(9) + "\n";
    const auto file = Write("list.csv", list);
    const auto made = Cli({"campaign", "new", "spring", "--from", kDemoLine, "--csv", file.string(),
                           "--text", "Hello"});
    EXPECT_EQ(made.exitStatus, 0) << made.errorOutput;
    const auto ran = Cli({"campaign", "run", "spring"});
    EXPECT_EQ(ran.exitStatus, 0) << ran.errorOutput;
  }

  json ReadBack(const std::string& kind, const std::filesystem::path& file) {
    const auto result = test_support::RunProcess(
        {{"/usr/bin/python3", READ_SHEET_SCRIPT, kind, file.string()}, "", {}});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    return json::parse(result.output, nullptr, false);
  }

  // The rows of a read-back sheet below its header, by number.
  std::map<std::string, json> RowsByNumber(const json& sheet) {
    std::map<std::string, json> rows;
    for (std::size_t i = 1; i < sheet["rows"].size(); ++i) rows[sheet["rows"][i][0]] = sheet["rows"][i];
    return rows;
  }

  std::map<std::string, int> expected_;
};

TEST_F(CampaignReport, WaitEndsWhenAllAreFinalWithTheSandboxsTotalsAndFilesToHandOn) {
  const json before = CliJson({"campaign", "status", "spring"});
  const auto csv = home_ / "report.csv";
  const auto xlsx = home_ / "report.xlsx";
  const json report = CliJson({"campaign", "report", "spring", "--wait", "120", "--csv", csv.string(),
                               "--xlsx", xlsx.string()},
                              1);
  EXPECT_EQ(report["final"], true);
  json totals = json::object();
  for (const auto& [number, state] : expected_) totals[std::to_string(state)] = 1;
  EXPECT_EQ(report["totals"], totals);
  EXPECT_EQ(report["counts"]["delivered"], 1);
  EXPECT_EQ(report["counts"]["notDelivered"], expected_.size() - 1);
  ASSERT_EQ(report["recipients"].size(), expected_.size());
  for (const json& recipient : report["recipients"]) {
    const std::string number = recipient["number"];
    EXPECT_EQ(recipient["state"], expected_.at(number)) << number;
    EXPECT_EQ(recipient["fields"], json({{"mobile", number}, {"name", "name " + number.substr(9)}}));
    EXPECT_TRUE(recipient["seenAt"].is_string());
    EXPECT_TRUE(recipient["batchId"].is_number());
  }

  const json header = {"number", "mobile", "name", "batch id", "state", "meaning", "seen at"};
  for (const auto& [kind, file] : {std::pair{"csv", csv}, std::pair{"xlsx", xlsx}}) {
    const json sheet = ReadBack(kind, file);
    ASSERT_TRUE(sheet.is_object()) << kind;
    EXPECT_EQ(sheet["rows"][0], header) << kind;
    const std::map<std::string, json> rows = RowsByNumber(sheet);
    ASSERT_EQ(rows.size(), expected_.size()) << kind;
    for (const auto& [number, state] : expected_) {
      EXPECT_EQ(rows.at(number)[4], std::to_string(state)) << kind << " " << number;
      EXPECT_EQ(rows.at(number)[2], "name " + number.substr(9)) << kind;
    }
  }
  EXPECT_TRUE(ReadBack("csv", csv)["bom"].get<bool>());
  EXPECT_TRUE(ReadBack("xlsx", xlsx)["rightToLeft"].get<bool>());
  EXPECT_EQ(ReadBack("xlsx", xlsx)["freeze"], "A2");

  // Reading the report never changes what the journal says of the sends.
  EXPECT_EQ(CliJson({"campaign", "status", "spring"}), before);
}

TEST_F(CampaignReport, ResendToTheFailedPicksExactlyTheFailedNumbersWithTheirFields) {
  CliJson({"campaign", "report", "spring", "--wait", "120"}, 1);
  const json made = CliJson({"campaign", "new", "retry", "--from-report", "spring", "--states", "2,4,6,8"});
  std::set<std::string> wanted;
  for (const auto& [number, state] : expected_) {
    if (state == 2 || state == 4 || state == 6 || state == 8) wanted.insert(number);
  }
  EXPECT_EQ(made["recipients"], wanted.size());

  const json retry = CliJson({"campaign", "report", "retry"});
  std::set<std::string> picked;
  for (const json& recipient : retry["recipients"]) {
    picked.insert(recipient["number"].get<std::string>());
    EXPECT_EQ(recipient["fields"]["name"], "name " + recipient["number"].get<std::string>().substr(9));
    EXPECT_TRUE(recipient["state"].is_null());
  }
  EXPECT_EQ(picked, wanted);
  EXPECT_EQ(retry["counts"]["notSent"], wanted.size());

  const auto notFinal = Cli({"campaign", "new", "again", "--from-report", "spring", "--states", "2,5"});
  EXPECT_EQ(notFinal.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(notFinal.errorOutput)) << notFinal.errorOutput;
}

TEST_F(CampaignReport, CsvToStandardOutputAndATextTable) {
  const auto csv = Cli({"campaign", "report", "spring", "--wait", "120", "--csv", "-"});
  EXPECT_EQ(csv.exitStatus, 1) << csv.errorOutput;
  EXPECT_TRUE(csv.output.starts_with("\xEF\xBB\xBFnumber,mobile,name,batch id,state,meaning,seen at\r\n"))
      << csv.output;

  const auto text = Cli({"campaign", "report", "spring"});
  EXPECT_EQ(text.exitStatus, 0) << text.errorOutput;
  EXPECT_NE(text.output.find("delivered      1\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("final     yes\n"), std::string::npos) << text.output;
}

}  // namespace
