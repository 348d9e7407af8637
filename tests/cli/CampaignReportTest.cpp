// campaign report and campaign new --from-report, run by the real smsdesk-cli against the
// real sandbox whose clock runs fast: the states a report ends with are the sandbox's own
// table of test numbers, its files read back by Python's csv module and openpyxl.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliHarness.h"
#include "CodeTexts.h"
#include "HoldingProxy.h"
#include "TerminalSession.h"

namespace {

using nlohmann::json;

class CampaignReport : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    expected_ = FinalTestNumbers();
  }

  void Start(const std::string& timeScale) {
    StartSandbox(timeScale);
    environment_["SMSDESK_SERVICE_TIME_SCALE"] = timeScale;
  }

  // "spring": every final test number, each with a name, in one batch, sent.
  void SendSpring() {
    Start("600");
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
  SendSpring();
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
  std::map<std::string, json> fileRows;  // each recipient's row as the files are to hold it
  for (const json& recipient : report["recipients"]) {
    const std::string number = recipient["number"];
    const int state = expected_.at(number);
    EXPECT_EQ(recipient["state"], state) << number;
    EXPECT_EQ(recipient["meaning"], std::string(sms::DeliveryStateText(state))) << number;
    EXPECT_EQ(recipient["fields"], json({{"mobile", number}, {"name", "name " + number.substr(9)}}));
    EXPECT_TRUE(recipient["seenAt"].is_string());
    EXPECT_TRUE(recipient["batchId"].is_number());
    fileRows[number] = {number,        number, "name " + number.substr(9), std::to_string(recipient.value("batchId", 0)),
                        std::to_string(state), recipient["meaning"], recipient["seenAt"]};
  }

  const json header = {"number", "mobile", "name", "batch id", "state", "meaning", "seen at"};
  for (const auto& [kind, file] : {std::pair{"csv", csv}, std::pair{"xlsx", xlsx}}) {
    const json sheet = ReadBack(kind, file);
    ASSERT_TRUE(sheet.is_object()) << kind;
    EXPECT_EQ(sheet["rows"][0], header) << kind;
    EXPECT_EQ(RowsByNumber(sheet), fileRows) << kind;
  }
  EXPECT_TRUE(ReadBack("csv", csv)["bom"].get<bool>());
  EXPECT_TRUE(ReadBack("xlsx", xlsx)["rightToLeft"].get<bool>());
  EXPECT_EQ(ReadBack("xlsx", xlsx)["freeze"], "A2");

  // Reading the report never changes what the journal says of the sends.
  EXPECT_EQ(CliJson({"campaign", "status", "spring"}), before);
}

// Batches asked at once (--parallel, or report-parallel in the settings file), each in one
// request: a batch's size is in the journal, so no empty page is asked after it.
TEST_F(CampaignReport, ManyBatchesAreAskedAtOnceEachInOneRequest) {
  Start("600");
  std::string list = "mobile\n";
  for (int i = 0; i < 450; ++i) list += "0912" + std::to_string(3000000 + i) + "\n";
  const auto made = Cli({"campaign", "new", "autumn", "--from", kDemoLine, "--csv", Write("l.csv", list).string(),
                         "--text", "Hello"});
  ASSERT_EQ(made.exitStatus, 0) << made.errorOutput;
  const auto ran = Cli({"campaign", "run", "autumn", "--parallel", "4"});
  ASSERT_EQ(ran.exitStatus, 0) << ran.errorOutput;
  const auto asked = [&] {
    std::size_t requests = 0;
    std::istringstream log(sandbox_->Log());
    for (std::string line; std::getline(log, line);) requests += line.find("GetBatchDelivery") != std::string::npos;
    return requests;
  };
  // The sandbox's reports are final two minutes of its time after sending: 0.2 s here.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const json report = CliJson({"campaign", "report", "autumn", "--parallel", "3"});
  EXPECT_EQ(report["final"], true);
  EXPECT_EQ(report["recipients"].size(), 450u);
  EXPECT_EQ(report["batches"].size(), 5u);
  EXPECT_EQ(asked(), 5u);  // once for each batch, whatever the order they were asked in

  const auto none = Cli({"campaign", "report", "autumn", "--parallel", "0"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_NE(none.errorOutput.find("--parallel"), std::string::npos) << none.errorOutput;
  Write(".config/smsdesk/smsdesk.conf", "report-parallel = 65\n");
  const auto tooMany = Cli({"campaign", "report", "autumn"});
  EXPECT_EQ(tooMany.exitStatus, 2);
  EXPECT_NE(tooMany.errorOutput.find("report-parallel"), std::string::npos) << tooMany.errorOutput;
  Write(".config/smsdesk/smsdesk.conf", "report-parallel = 4\n");
  EXPECT_EQ(Cli({"campaign", "report", "autumn"}).exitStatus, 0);
  EXPECT_EQ(asked(), 5u);  // every report was final: nothing asked again
}

TEST_F(CampaignReport, ResendToTheFailedPicksExactlyTheFailedNumbersWithTheirFields) {
  SendSpring();
  CliJson({"campaign", "report", "spring", "--wait", "120"}, 1);
  const json made = CliJson({"campaign", "new", "retry", "--from-report", "spring", "--states", "2,4,6,8"});
  EXPECT_EQ(made["command"], "campaign new");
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

  // Sent, the service's own list holds the failed numbers twice, with the same text, and the
  // others once.
  const auto ran = Cli({"campaign", "run", "retry"});
  EXPECT_EQ(ran.exitStatus, 0) << ran.errorOutput;
  std::multiset<std::string> listed;
  const json listing = CliJson({"messages", "--type", "out", "--all", "--count", "100"});
  for (const json& message : listing["messages"]) {
    EXPECT_EQ(message["content"], "Hello");
    std::stringstream receivers(message["receiver"].get<std::string>());
    for (std::string number; std::getline(receivers, number, ',');) listed.insert(number);
  }
  EXPECT_EQ(listed.size(), expected_.size() + wanted.size()) << listing.dump();
  for (const auto& [number, state] : expected_) {
    EXPECT_EQ(listed.count(number), wanted.contains(number) ? 2u : 1u) << number;
  }

  const auto notFinal = Cli({"campaign", "new", "again", "--from-report", "spring", "--states", "2,5"});
  EXPECT_EQ(notFinal.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(notFinal.errorOutput)) << notFinal.errorOutput;
}

// A second resend of the same failed recipients names the first and is made only when asked:
// --yes, or yes on a terminal, where no is the default.
TEST_F(CampaignReport, AResendThatAnEarlierOneHoldsIsNamedAndMadeOnlyWhenAsked) {
  SendSpring();
  CliJson({"campaign", "report", "spring", "--wait", "120"}, 1);
  const std::vector<std::string> resend{"campaign", "new", "again", "--from-report", "spring", "--states", "2,4,6,8"};
  ASSERT_EQ(Cli({"campaign", "new", "retry", "--from-report", "spring", "--states", "2,4,6,8"}).exitStatus, 0);
  const auto refused = Cli(resend);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput)) << refused.errorOutput;
  EXPECT_NE(refused.errorOutput.find("\"retry\""), std::string::npos) << refused.errorOutput;
  std::size_t failed = 0;
  for (const auto& [number, state] : expected_) failed += state == 2 || state == 4 || state == 6 || state == 8;
  const std::string held = std::to_string(failed);
  EXPECT_NE(refused.errorOutput.find("already holds " + held + " of these " + held + " recipients"), std::string::npos)
      << refused.errorOutput;
  EXPECT_NE(refused.errorOutput.find("--yes"), std::string::npos) << refused.errorOutput;

  std::vector<std::string> onTerminal{SMSDESK_CLI_EXECUTABLE};
  onTerminal.insert(onTerminal.end(), resend.begin(), resend.end());
  const auto declined = RunOnTerminal(onTerminal, environment_, "Make another one?", "\n");
  EXPECT_TRUE(declined.asked) << declined.screen;
  EXPECT_EQ(declined.exitStatus, 0) << declined.screen;
  EXPECT_NE(declined.screen.find("nothing was stored"), std::string::npos) << declined.screen;
  EXPECT_EQ(CliJson({"campaign", "list"})["campaigns"].size(), 2u);

  const auto accepted = RunOnTerminal(onTerminal, environment_, "Make another one?", "y\n");
  EXPECT_EQ(accepted.exitStatus, 0) << accepted.screen;
  EXPECT_EQ(CliJson({"campaign", "list"})["campaigns"].size(), 3u);
  // A third names both, and --yes makes it without asking.
  const auto third = Cli({"campaign", "new", "third", "--from-report", "spring", "--states", "2,4,6,8"});
  EXPECT_NE(third.errorOutput.find("\"again\""), std::string::npos) << third.errorOutput;
  EXPECT_EQ(Cli({"campaign", "new", "third", "--from-report", "spring", "--states", "2,4,6,8", "--yes"}).exitStatus,
            0);
}

TEST_F(CampaignReport, CsvToStandardOutputAndATextTable) {
  SendSpring();
  const auto csv = Cli({"campaign", "report", "spring", "--wait", "120", "--csv", "-"});
  EXPECT_EQ(csv.exitStatus, 1) << csv.errorOutput;
  EXPECT_TRUE(csv.output.starts_with("\xEF\xBB\xBFnumber,mobile,name,batch id,state,meaning,seen at\r\n"))
      << csv.output;

  const auto text = Cli({"campaign", "report", "spring"});
  EXPECT_EQ(text.exitStatus, 0) << text.errorOutput;
  EXPECT_NE(text.output.find("delivered      1\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("final     yes\n"), std::string::npos) << text.output;
}

// The relay holds the reply of the first batch's call: while its program runs the batch is in
// flight, and once the program is killed it is in doubt. Neither is "not sent", and reading
// the report settles nothing; the next run does, and the report then covers every recipient.
TEST_F(CampaignReport, BatchesInFlightOrInDoubtSaySoInTheTotalsAndStayAsTheyWere) {
  // Slow enough that the service's listed times stay within the journal's tolerance of ours.
  Start("20");
  const std::string sandboxUrl = sandbox_->EndpointUrl();
  HoldingProxy proxy(static_cast<std::uint16_t>(std::stoi(sandboxUrl.substr(sandboxUrl.rfind(':') + 1))));
  environment_["SMSDESK_ENDPOINT"] = proxy.Url("/SendService.svc");

  // Two texts, so two batches: Tehran's goes first.
  std::string list = "mobile,city\n";
  std::set<std::string> tehran;
  bool inTehran = true;
  for (const auto& [number, state] : expected_) {
    list += number + "," + (inTehran ? "Tehran" : "Shiraz") + "\n";
    if (inTehran) tehran.insert(number);
    inTehran = !inTehran;
  }
  const json made = CliJson({"campaign", "new", "doubt", "--from", kDemoLine, "--csv",
                             Write("list.csv", list).string(), "--text", "Hello from {city}"});
  ASSERT_EQ(made["batches"], 2);

  proxy.SetMode(HoldingProxy::Mode::HoldReply);
  const pid_t run = SpawnCli({"campaign", "run", "doubt"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (proxy.Held() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(proxy.Held(), 1);
  proxy.SetMode(HoldingProxy::Mode::PassThrough);

  const json inFlight = CliJson({"campaign", "report", "doubt"});
  EXPECT_EQ(inFlight["batches"][0]["state"], "sending");
  EXPECT_EQ(inFlight["final"], false);
  EXPECT_EQ(inFlight["counts"]["pendingBatches"], 1);
  EXPECT_EQ(inFlight["counts"]["pending"], tehran.size());
  EXPECT_EQ(inFlight["counts"]["notSent"], expected_.size() - tehran.size());
  EXPECT_EQ(inFlight["recipients"][0]["meaning"], "being sent by a program that is still running");

  ::kill(run, SIGKILL);
  ::waitpid(run, nullptr, 0);
  const json before = CliJson({"campaign", "status", "doubt"});
  ASSERT_EQ(before["batchList"][0]["state"], "unknown");

  // Nothing a report can ask settles it, so waiting ends at once, and not with success.
  const json inDoubt = CliJson({"campaign", "report", "doubt", "--wait", "60"}, 1);
  EXPECT_EQ(inDoubt["final"], true);
  EXPECT_EQ(inDoubt["counts"]["unknownBatches"], 1);
  EXPECT_EQ(inDoubt["counts"]["withoutReport"], tehran.size());
  EXPECT_EQ(inDoubt["counts"]["notSent"], expected_.size() - tehran.size());
  EXPECT_EQ(inDoubt["totals"], json::object());
  std::set<std::string> withoutBatchId;
  for (const json& recipient : inDoubt["recipients"]) {
    if (recipient["batchId"].is_null()) withoutBatchId.insert(recipient["number"].get<std::string>());
  }
  EXPECT_EQ(withoutBatchId.size(), expected_.size());
  const auto text = Cli({"campaign", "report", "doubt"});
  EXPECT_EQ(text.exitStatus, 0) << text.errorOutput;
  EXPECT_NE(text.output.find("\nbatches sent without a reply  1\n"), std::string::npos) << text.output;
  EXPECT_EQ(CliJson({"campaign", "status", "doubt"}), before);

  // The service did take it: the next run finds it in the list, and sends the other batch.
  const auto again = Cli({"campaign", "run", "doubt"});
  EXPECT_EQ(again.exitStatus, 0) << again.errorOutput;
  const json done = CliJson({"campaign", "report", "doubt", "--wait", "120"}, 1);
  EXPECT_EQ(done["final"], true);
  EXPECT_EQ(done["counts"]["unknownBatches"], 0);
  EXPECT_EQ(done["counts"]["withoutReport"], 0);
  EXPECT_EQ(done["counts"]["notSent"], 0);
  for (const json& recipient : done["recipients"]) {
    EXPECT_EQ(recipient["state"], expected_.at(recipient["number"].get<std::string>())) << recipient;
  }
}

}  // namespace
