// delivery --wait against the real sandbox, whose clock runs fast so that states move: the
// states it ends with are the sandbox's own table of test numbers.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "CodeTexts.h"
#include "DeliveryProgress.h"

namespace {

using nlohmann::json;

class DeliveryWait : public CliHarness {
 protected:
  void Start(const std::string& timeScale) {
    StartSandbox(timeScale);
    environment_["SMSDESK_SERVICE_TIME_SCALE"] = timeScale;
  }

  std::string Send(const std::vector<std::string>& numbers) {
    std::vector<std::string> arguments{"send", "--from", kDemoLine, "--text", "hi"};
    for (const std::string& number : numbers) arguments.insert(arguments.end(), {"--to", number});
    const json sent = CliJson(arguments);
    EXPECT_EQ(sent.value("code", -99), 0) << sent.dump();
    return std::to_string(sent.value("batchId", -1));
  }
};

TEST_F(DeliveryWait, EndsWhenEveryStateIsFinalWithTheSandboxsStates) {
  Start("600");
  const std::map<std::string, int> expected = FinalTestNumbers();
  ASSERT_EQ(expected.size(), 9u);  // 1 to 4 and 6 to 10
  std::vector<std::string> numbers;
  for (const auto& [number, state] : expected) numbers.push_back(number);
  const std::string batchId = Send(numbers);

  const json report = CliJson({"delivery", batchId, "--wait", "120"}, 1);
  EXPECT_EQ(report["code"], 0);
  EXPECT_EQ(report["final"], true);
  ASSERT_EQ(report["recipients"].size(), expected.size()) << report.dump();
  json totals = json::object();
  for (const json& recipient : report["recipients"]) {
    const std::string number = recipient["number"];
    EXPECT_EQ(recipient["state"], expected.at(number)) << number;
    totals[std::to_string(expected.at(number))] = 1;
  }
  EXPECT_EQ(report["totals"], totals);
  EXPECT_EQ(report["counts"]["delivered"], 1);
  EXPECT_EQ(report["counts"]["notDelivered"], 8);
  EXPECT_EQ(report["counts"]["pending"], 0);
}

TEST_F(DeliveryWait, AllDeliveredIsStatusZeroWithTotalsAsText) {
  Start("600");
  const std::string batchId = Send({"09120000001", "09350000002"});
  const auto result = Cli({"delivery", batchId, "--wait", "120"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.errorOutput, "");
  const std::string delivered(sms::DeliveryStateText(1));
  EXPECT_NE(result.output.find("1      " + delivered + "  2\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("delivered      2\nnot delivered  0\nstill pending  0\n"),
            std::string::npos)
      << result.output;
}

// 09000000000 stays with the operator for good: the wait ends only when the time is up.
TEST_F(DeliveryWait, TimeUpWithAStatePendingIsStatusSix) {
  Start("600");
  const std::string batchId = Send({"09000000000", "09120000001"});
  const auto result = Cli({"delivery", batchId, "--wait", "1", "--json"});
  EXPECT_EQ(result.exitStatus, 6) << result.errorOutput;
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
  const json report = json::parse(result.output);
  EXPECT_EQ(report["final"], false);
  EXPECT_EQ(report["counts"]["pending"], 1);
}

// A batch held in the operators' queue has no report for ten minutes of the sandbox's time:
// a minute of ours at this scale, so the wait of none asks once and finds it still held.
TEST_F(DeliveryWait, ABatchWithoutAReportYetIsPendingToo) {
  Start("10");
  const std::string batchId = Send({std::string(sandbox::kQueueHoldNumber)});
  const json report = CliJson({"delivery", batchId, "--wait", "0"}, 6);
  EXPECT_TRUE(report["code"] == -5 || report["code"] == -4) << report.dump();
  EXPECT_EQ(report["final"], false);
  EXPECT_EQ(report["counts"]["pendingBatches"], 1);
}

TEST_F(DeliveryWait, AnUnknownBatchIsFinalAndAFailure) {
  Start("600");
  const json report = CliJson({"delivery", "999999", "--wait", "5"}, 1);
  EXPECT_EQ(report["code"], -2);
  EXPECT_EQ(report["final"], true);
  EXPECT_EQ(report["counts"]["closedBatches"], 1);
}

TEST_F(DeliveryWait, ANegativeWaitIsAUsageError) {
  const auto result = Cli({"delivery", "5", "--wait", "-1"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.errorOutput.find("--wait"), std::string::npos) << result.errorOutput;
}

}  // namespace
