// Contacts, groups and templates through the real smsdesk-cli against the real sandbox:
// imports into groups merging on the second, search as people type Persian, a campaign to a
// group with a template reaching exactly its numbers with their own fields (as the sandbox
// lists what it sent), exports read back by Python's csv module and openpyxl, and a report's
// recipients kept as a group.
#include <map>

#include "CampaignFixture.h"

namespace {

using namespace campaign_testing;
using nlohmann::json;

class Contacts : public Campaign {
 protected:
  // people.csv: 0912…0 to 0912…(count-1), named «کاظمی N» in the Persian spelling, with a city.
  std::filesystem::path WritePeople(std::size_t count, std::size_t first = 0) {
    std::string csv = "mobile,name,city\n";
    for (std::size_t at = first; at < first + count; ++at) {
      csv += Number(at) + ",کاظمی " + std::to_string(at) + "," + kCities[at % kCities.size()] + "\n";
    }
    return Write("people-" + std::to_string(first) + ".csv", csv);
  }

  // The numbers found, in order.
  std::vector<std::string> Found(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"contacts", "list"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const json listed = CliJson(command);
    std::vector<std::string> numbers;
    for (const json& contact : listed["contacts"]) numbers.push_back(contact["number"]);
    EXPECT_EQ(listed["count"], numbers.size());
    return numbers;
  }

  json ReadBack(const std::string& kind, const std::filesystem::path& file) {
    const auto result = test_support::RunProcess({{"/usr/bin/python3", READ_SHEET_SCRIPT, kind, file.string()}, "", {}});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    return json::parse(result.output, nullptr, false);
  }

  void SetUp() override {
    Campaign::SetUp();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
  }
};

TEST_F(Contacts, ImportsIntoGroupsMergesTheSecondImportAndFindsNamesAsTyped) {
  std::string first = WritePeople(3).string();
  const json imported = CliJson({"contacts", "import", first, "--group", "customers"});
  EXPECT_EQ(imported["command"], "contacts import");
  EXPECT_EQ(imported["imported"], 3);
  EXPECT_EQ(imported["refused"], json::array());

  // The same people from a spreadsheet, one more, one that is no mobile number and a repeat.
  const std::filesystem::path sheet = home_ / "more.xlsx";
  lxw_workbook* workbook = workbook_new(sheet.c_str());
  lxw_worksheet* cells = workbook_add_worksheet(workbook, "people");
  const std::vector<std::vector<std::string>> rows{{"name", "mobile", "age"},   {"Reza", Number(2), "41"},
                                                   {"Nima", Number(3), "30"},   {"office", "02188776655", ""},
                                                   {"again", Number(3), "31"}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      worksheet_write_string(cells, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c].c_str(), nullptr);
    }
  }
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
  const json merged = CliJson({"contacts", "import", sheet.string(), "--group", "vip"});
  EXPECT_EQ(merged["imported"], 1);
  EXPECT_EQ(merged["merged"], 1);
  EXPECT_EQ(merged["updated"], 0);
  EXPECT_EQ(merged["invalid"], 1);
  EXPECT_EQ(merged["duplicates"], 1);
  EXPECT_EQ(merged["refused"], json::parse(R"([{"row": 4, "number": "02188776655", "reason": "does not start with 09"},
                                                {"row": 5, "number": "09120000003", "reason": "the same number as row 3"}])"));

  const json reza = CliJson({"contacts", "list", "--search", Number(2)})["contacts"][0];
  EXPECT_EQ(reza["name"], "کاظمی 2") << "a kept name stays without --update";
  EXPECT_EQ(reza["fields"], json::parse(R"({"city": "Tabriz", "age": "41"})"));
  EXPECT_EQ(reza["groups"], json::parse(R"(["customers", "vip"])"));

  // Arabic kaf and yeh, as an Arabic keyboard types the Persian name; and Persian digits.
  EXPECT_EQ(Found({"--search", "كاظمي"}), (std::vector<std::string>{Number(0), Number(1), Number(2)}));
  EXPECT_EQ(Found({"--search", "كاظمي tabriz"}), std::vector<std::string>{Number(2)});
  EXPECT_EQ(Found({"--search", "+98 ۹۱۲ ۰۰۰ ۰۰۰۱"}), std::vector<std::string>{Number(1)});
  EXPECT_EQ(Found({"--group", "vip"}), (std::vector<std::string>{Number(2), Number(3)}));

  const json groups = CliJson({"groups", "list"});
  EXPECT_EQ(groups["groups"], json::parse(R"([{"name": "customers", "contacts": 3}, {"name": "vip", "contacts": 2}])"));
  CliJson({"groups", "remove", "vip"});
  EXPECT_EQ(Found({}).size(), 4u) << "removing a group keeps its contacts";
}

TEST_F(Contacts, ACampaignToAGroupWithATemplateReachesExactlyItsNumbersWithTheirOwnFields) {
  StartSandboxWith(100000);
  CliJson({"contacts", "import", WritePeople(250).string(), "--group", "customers"});
  CliJson({"contacts", "import", WritePeople(50, 1000).string(), "--group", "others"});
  CliJson({"contacts", "edit", Number(7), "--group", "staff"});
  ASSERT_EQ(Cli({"opt-out", "add", Number(8)}).exitStatus, 0);
  CliJson({"template", "add", "hello", "--text", "سلام {name} از {city}"});

  const json plan = CliJson({"campaign", "new", "spring", "--from", kLine, "--group", "customers", "--except-group",
                             "staff", "--template", "hello"});
  EXPECT_EQ(plan["recipients"], 248);
  EXPECT_EQ(plan["optedOut"], 1);
  const auto run = Cli({"campaign", "run", "spring", "--parallel", "4"});
  ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;

  std::map<std::string, std::string> sent;
  std::size_t charged = 0;
  const sms::Client client = Client();
  for (std::int32_t index = 1;; index += 1000) {
    const auto page = client.GetMessages(kDemoUser, kDemoPassword, 2, {kLine}, index, 1000);
    ASSERT_TRUE(page) << page.failure().detail;
    for (const sms::TMessageInfoRec& record : page.value()) {
      EXPECT_TRUE(sent.emplace(record.Receiver, record.Content).second) << record.Receiver << " got two messages";
      charged += static_cast<std::size_t>(record.Pages) * static_cast<std::size_t>(record.Count);
    }
    if (page.value().size() < 1000) break;
  }
  std::map<std::string, std::string> expected;
  for (std::size_t at = 0; at < 250; ++at) {
    if (at == 7 || at == 8) continue;
    expected[Number(at)] = "سلام کاظمی " + std::to_string(at) + " از " + kCities[at % kCities.size()];
  }
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(initialCredit_ - Credit(), static_cast<double>(charged));
  const auto plain = Cli({"campaign", "new", "again", "--from", kLine, "--group", "customers", "--except-group",
                          "staff", "--template", "hello", "--dry-run"});
  EXPECT_NE(plain.output.find("group customers except staff"), std::string::npos) << plain.output;
}

TEST_F(Contacts, AGroupsContactWithoutAFieldTheTextUsesStopsTheCampaignNamingIt) {
  CliJson({"contacts", "import", WritePeople(3).string(), "--group", "customers"});
  CliJson({"contacts", "edit", Number(1), "--field", "city="});
  const auto made = Cli({"campaign", "new", "spring", "--from", kLine, "--group", "customers", "--text", "{city}"});
  EXPECT_EQ(made.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(made.errorOutput)) << made.errorOutput;
  EXPECT_NE(made.errorOutput.find("group customers: the contact 09120000001 (row 3 of the group's list): no value for "
                                  "{city}"),
            std::string::npos)
      << made.errorOutput;
  EXPECT_EQ(CliJson({"campaign", "list"})["campaigns"], json::array()) << "nothing was stored";
  const auto unknown = Cli({"campaign", "new", "spring", "--from", kLine, "--group", "nobody", "--text", "hi"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_NE(unknown.errorOutput.find("there is no group named \"nobody\""), std::string::npos) << unknown.errorOutput;
}

TEST_F(Contacts, SendAndPartsTakeATemplateAndCountItsPartsAsForText) {
  StartSandboxWith(1000);
  const std::string text(71, 'x');  // 71 GSM characters: one part; with a Persian letter, two
  CliJson({"template", "add", "long", "--text", text + "ی"});
  const json parts = CliJson({"parts", "--template", "long", "--recipients", "3"});
  EXPECT_EQ(parts["parts"], 2);
  EXPECT_EQ(parts["total"], 6);
  const json sent = CliJson({"send", "--from", kLine, "--to", Number(1), "--template", "long"});
  EXPECT_EQ(sent["code"], 0);
  EXPECT_EQ(initialCredit_ - Credit(), 2);
  const auto missing = Cli({"send", "--from", kLine, "--to", Number(1), "--template", "short"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.errorOutput.find("there is no template named \"short\" (there are long)"), std::string::npos)
      << missing.errorOutput;
}

TEST_F(Contacts, AnExportReadsBackWithPythonsCsvAndOpenpyxlWithFormulasInert) {
  const auto list = Write("tricky.csv",
                          "mobile,name,note\n"
                          "09120000001,\"=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\",-5\n"
                          "09120000002,مریم,\"@SUM(A1)\"\n");
  CliJson({"contacts", "import", list.string(), "--group", "a"});
  CliJson({"contacts", "add", "09120000003", "--name", "+cmd|' /C calc'!A0", "--field", "note=x", "--group", "b"});
  const auto csv = home_ / "out.csv";
  const auto xlsx = home_ / "out.xlsx";
  EXPECT_EQ(CliJson({"contacts", "export", csv.string()})["count"], 3);
  CliJson({"contacts", "export", xlsx.string(), "--group", "a"});

  const json fromCsv = ReadBack("csv", csv);
  EXPECT_EQ(fromCsv["bom"], true);
  EXPECT_EQ(fromCsv["rows"], json::parse(R"j([["number", "name", "note", "groups"],
      ["09120000001", "'=HYPERLINK(\"http://x\",\"click\")", "-5", "a"],
      ["09120000002", "مریم", "'@SUM(A1)", "a"],
      ["09120000003", "'+cmd|' /C calc'!A0", "x", "b"]])j"));
  const json fromXlsx = ReadBack("xlsx", xlsx);
  EXPECT_EQ(fromXlsx["rows"], json::parse(R"j([["number", "name", "note", "groups"],
      ["09120000001", "=HYPERLINK(\"http://x\",\"click\")", "-5", "a"],
      ["09120000002", "مریم", "@SUM(A1)", "a"]])j"));
  EXPECT_EQ(fromXlsx["types"], json::parse(R"(["str"])")) << "every cell a string, no formula";

  // The file read back into another store gives the same contacts, groups and all.
  environment_["XDG_STATE_HOME"] = (home_ / "elsewhere").string();
  CliJson({"contacts", "import", xlsx.string()});
  EXPECT_EQ(CliJson({"contacts", "list", "--group", "a"})["count"], 2);
}

TEST_F(Contacts, AReportsRecipientsNotDeliveredBecomeAGroup) {
  StartSandbox("600");
  environment_["SMSDESK_SERVICE_TIME_SCALE"] = "600";
  const std::map<std::string, int> states = FinalTestNumbers();
  std::string list = "mobile,name\n";
  for (const auto& [number, state] : states) list += number + ",name " + std::to_string(state) + "\n";
  ASSERT_EQ(Cli({"campaign", "new", "spring", "--from", kDemoLine, "--csv", Write("list.csv", list).string(),
                 "--text", "Hello"})
                .exitStatus,
            0);
  ASSERT_EQ(Cli({"campaign", "run", "spring"}).exitStatus, 0);
  const json report = CliJson({"campaign", "report", "spring", "--wait", "120", "--save-group", "retry"}, 1);
  EXPECT_EQ(report["savedGroup"]["contacts"], states.size() - 1);

  std::vector<std::string> notDelivered;
  for (const auto& [number, state] : states) {
    if (state != 1) notDelivered.push_back(number);
  }
  const json retry = CliJson({"contacts", "list", "--group", "retry"});
  std::vector<std::string> kept;
  for (const json& contact : retry["contacts"]) {
    kept.push_back(contact["number"]);
    EXPECT_EQ(contact["fields"], json::object()) << "the number's column is the number, not a field";
    EXPECT_EQ(contact["name"].get<std::string>().rfind("name ", 0), 0u);
  }
  EXPECT_EQ(kept, notDelivered);

  CliJson({"campaign", "report", "spring", "--save-group", "lost", "--states", "2"});
  EXPECT_EQ(CliJson({"contacts", "list", "--group", "lost"})["count"], 1);
}

}  // namespace
