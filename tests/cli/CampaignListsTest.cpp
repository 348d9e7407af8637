// Lists as real spreadsheets and people make them, through the real smsdesk-cli against the
// real sandbox: title rows above the header, merged header cells, the Persian separator,
// rows lacking a value, a report opened by a spreadsheet program, and input past its bounds.
#include <string>
#include <vector>

#include "CampaignPlanOutput.h"
#include "CliHarness.h"

namespace {

using nlohmann::json;

// Feeds awkward lists to the CLI, mostly as dry runs, and compares the plan it prints, in JSON and
// as text, with what the rows should give. New only builds a command line, which a test then
// passes to Cli for the status and messages or to CliJson for the parsed plan. Python makes the
// workbooks and reads reports back, so the files are judged by a program other than the one under
// test. Where a plan alone proves too little, the campaign is stored and run, and the sandbox's
// message list or the report is checked.
class CampaignLists : public CliHarness {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines below use what it prepares. The state
    // directory lies under home_, which keeps stored campaigns and the journal with the test's own
    // files.
    CliHarness::SetUp();
    StartSandbox();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
  }

  test_support::ProcessResult Python(const std::vector<std::string>& arguments) {
    std::vector<std::string> run{"/usr/bin/python3"};
    run.insert(run.end(), arguments.begin(), arguments.end());
    // The script gets no input and an empty environment, hence the interpreter's absolute path
    // above. A failure is recorded but the result is still returned, so callers must check what
    // they parse from it.
    const auto result = test_support::RunProcess({run, "", {}});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    return result;
  }

  std::vector<std::string> New(const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> arguments{"campaign", "new", name, "--from", kDemoLine};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // The lines of standard error that name a row left out.
  static std::vector<std::string> RowLines(const std::string& errors) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < errors.size();) {
      const std::size_t end = errors.find('\n', start);
      // For a last line without a newline, end is npos and the length runs past the text, which
      // substr cuts to what is there. The next start is then the text's size, which ends the loop.
      const std::string line = errors.substr(start, end - start);
      if (line.find(": row ") != std::string::npos) lines.push_back(line);
      start = end == std::string::npos ? errors.size() : end + 1;
    }
    return lines;
  }
};

// A workbook as a spreadsheet program saves it: a title merged across the columns above the
// header, a header cell merged across two columns, numbers in number cells.
constexpr char kMergedTitleWorkbook[] = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "مشتریان"
sheet["A1"] = "فهرست مشتریان فروش بهار"
sheet.merge_cells("A1:E1")
for column, name in zip("ABCD", ["نام", "موبایل", "شهر", "تلفن"]):
    sheet[column + "2"] = name
sheet.merge_cells("D2:E2")
rows = [("سارا", 9121110001, "تهران", "021 1111", "021 2222"),
        ("علی", "0912 111 0002", "شیراز", "071 1111", None),
        ("مریم", 9121110003, "تهران", None, None)]
for at, row in enumerate(rows, start=3):
    for column, value in zip("ABCDE", row):
        if value is not None:
            sheet[column + str(at)] = value
book.save(sys.argv[1])
)";

TEST_F(CampaignLists, AMergedTitleAboveTheHeaderIsPassedOverAndAMergedHeaderCellNamesEachColumn) {
  const std::string file = (home_ / "customers.xlsx").string();
  // With -c, Python puts "-c" in sys.argv[0], so the file's path is the argv[1] the script saves
  // to.
  Python({"-c", kMergedTitleWorkbook, file});
  const std::vector<std::string> list{"--xlsx", file, "--text", "سلام {نام} از {شهر}", "--dry-run"};
  const json plan = CliJson(New("spring", list));
  EXPECT_EQ(plan["headerRow"], 2);
  EXPECT_EQ(plan["rows"], 3);
  EXPECT_EQ(plan["recipients"], 3);
  // No number is invalid although one is a number cell that lost its leading zero and another is
  // text with spaces in it: both forms are accepted.
  EXPECT_EQ(plan["invalid"], 0);
  EXPECT_EQ(plan["texts"], json::array({"سلام سارا از تهران", "سلام علی از شیراز", "سلام مریم از تهران"}));

  // The numbers' column by its place, the header's row by its number: the same plan.
  std::vector<std::string> told = list;
  // Columns are counted from 1, so 2 is the sheet's column B.
  told.insert(told.end(), {"--column", "2", "--header-row", "2"});
  EXPECT_EQ(CliJson(New("spring", told))["recipients"], 3);
  // The merged cell names both of its columns: the first is taken by name, the second by place.
  std::vector<std::string> landline = list;
  // Column 5 is E, the second half of the merged header cell, where only the first row has a
  // value.
  landline.insert(landline.end(), {"--column", "5", "--allow-any-number"});
  const json second = CliJson(New("spring", landline));
  EXPECT_EQ(second["recipients"], 1);
  // The two counts overlap: the landline is sent to and also listed as invalid, so 1 and 3 add up
  // to more than the three rows.
  EXPECT_EQ(second["invalid"], 3);  // one landline there, sent as it is, and two rows without any
  EXPECT_EQ(second["invalidList"][0]["number"], "021 2222");

  const auto shown = Cli(New("spring", list));
  EXPECT_EQ(shown.exitStatus, 0) << shown.errorOutput;
  EXPECT_NE(shown.output.find(file + ", 3 rows, the header in row 2"), std::string::npos) << shown.output;

  std::vector<std::string> wrongRow = list;
  wrongRow.insert(wrongRow.end(), {"--header-row", "9"});
  const auto refused = Cli(New("spring", wrongRow));
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput)) << refused.errorOutput;
  // The range counts sheet rows, not customers: the title, the header and three customers make 5.
  EXPECT_NE(refused.errorOutput.find("row 9: it is blank or past the list's end (the list's rows are 1 to 5)"),
            std::string::npos)
      << refused.errorOutput;
}

TEST_F(CampaignLists, ACsvWithTheListSeparatorOfPersianAndATitleIsReadAsASpreadsheetWroteIt) {
  // The title holds a Persian comma, which must not be taken for the separator used by the rows
  // below it. The second number is written in Persian digits.
  const auto csv = Write("list.csv", "\xEF\xBB\xBF" "فهرست مشتریان، تهران\r\n\r\nنام؛موبایل؛شهر\r\n"
                                     "سارا؛09121110001؛تهران\r\nعلی؛۰۹۱۲۱۱۱۰۰۰۲؛تهران\r\n");
  const json plan = CliJson(New("spring", {"--csv", csv.string(), "--text", "سلام {نام}", "--dry-run"}));
  // The blank line counts as a row, so the header after the title is row 3 and --header-row would
  // use the same number.
  EXPECT_EQ(plan["headerRow"], 3);
  EXPECT_EQ(plan["recipients"], 2);
  EXPECT_EQ(plan["texts"], json::array({"سلام سارا", "سلام علی"}));

  // A plain list of numbers has no header, so the option is refused rather than ignored.
  const auto plain = Write("list.txt", "09121110001\n");
  const auto refused = Cli(New("spring", {"--to-file", plain.string(), "--header-row", "2", "--text", "hi"}));
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("--header-row is for a list given with --csv or --xlsx"), std::string::npos)
      << refused.errorOutput;
}

TEST_F(CampaignLists, RowsLackingAValueGetTheFieldsDefaultOrAreLeftOutAndNamedTwentyOnTheTerminalAllInJson) {
  std::string csv = "name,mobile,city\n";
  for (int at = 0; at < 30; ++at) {
    // Pads the index to four digits, so 7 gives 09121110007 and 12 gives 09121110012, both of 11
    // digits.
    const std::string number = "0912111" + std::string(at < 10 ? "000" : "00") + std::to_string(at);
    // Every third name is empty, and so are the first 25 cities. Index n stands in row n + 2,
    // because the header is row 1.
    csv += (at % 3 == 0 ? "" : "name" + std::to_string(at)) + "," + number + "," + (at < 25 ? "" : "Tehran") + "\n";
  }
  csv += "Bad,0912,Tehran\n";  // row 32: too short
  const auto file = Write("list.csv", csv).string();
  // Only {name} has a default, so an empty name never makes a row incomplete, while an empty city
  // does.
  const std::vector<std::string> plain{"--csv", file, "--text", "Hi {name|friend} of {city}", "--dry-run"};

  // Without --skip-incomplete a single row lacking a city refuses the whole list, and the message
  // names the rows and both ways out.
  const auto stopped = Cli(New("spring", plain));
  EXPECT_EQ(stopped.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(stopped.errorOutput)) << stopped.errorOutput;
  EXPECT_NE(stopped.errorOutput.find("row 2: no value for {city} (so do rows 3, 4"), std::string::npos)
      << stopped.errorOutput;
  EXPECT_NE(stopped.errorOutput.find("{city|TEXT} gives a text for an empty value; --skip-incomplete leaves such "
                                     "rows out"),
            std::string::npos)
      << stopped.errorOutput;

  std::vector<std::string> skipping = plain;
  skipping.push_back("--skip-incomplete");
  const auto shown = Cli(New("spring", skipping));
  EXPECT_EQ(shown.exitStatus, 0) << shown.errorOutput;
  EXPECT_NE(shown.output.find("0 opted out, 1 invalid, 0 duplicates, 25 incomplete"), std::string::npos) << shown.output;
  const std::vector<std::string> lines = RowLines(shown.errorOutput);
  // The terminal shows at most 20 of the 26 rows left out, 25 incomplete and one invalid, and the
  // closing line counts the other 6.
  ASSERT_EQ(lines.size(), 20u) << shown.errorOutput;
  EXPECT_EQ(lines.front(), "smsdesk-cli: " + file + ": row 2: \"09121110000\" (no value for {city}), left out");
  // Rows are named in the list's order, so twenty of them starting at row 2 end at row 21.
  EXPECT_NE(lines.back().find("row 21: "), std::string::npos) << lines.back();
  EXPECT_NE(shown.errorOutput.find("and 6 more rows like these (--json lists them all)"), std::string::npos)
      << shown.errorOutput;

  const json plan = CliJson(New("spring", skipping));
  EXPECT_EQ(plan["recipients"], 5);
  EXPECT_EQ(plan["incomplete"], 25);
  ASSERT_EQ(plan["incompleteList"].size(), 25u);
  // The last incomplete row has index 24, which is row 26. JSON holds all 25, unlike the terminal.
  EXPECT_EQ(plan["incompleteList"][24], json({{"row", 26}, {"number", "09121110024"}, {"reason", "no value for {city}"}}));
  EXPECT_EQ(plan["invalidList"], json::array({{{"row", 32}, {"number", "0912"}, {"reason", "too short"}}}));
  // The plan shows three texts for the five recipients. Index 27 is a multiple of 3, so its empty
  // name becomes "friend".
  EXPECT_EQ(plan["texts"], json::array({"Hi name25 of Tehran", "Hi name26 of Tehran", "Hi friend of Tehran"}));

  // Stored and run, the complete rows and no others reach the service.
  skipping.pop_back();
  // --skip-incomplete was added last, so it has to come off before --dry-run can, and is then put
  // back.
  skipping.pop_back();  // --dry-run
  skipping.push_back("--skip-incomplete");
  ASSERT_EQ(Cli(New("spring", skipping)).exitStatus, 0);
  ASSERT_EQ(Cli({"campaign", "run", "spring"}).exitStatus, 0);
  const json listing = CliJson({"messages", "--type", "out", "--all", "--count", "100"});
  std::set<std::string> receivers;
  for (const json& message : listing["messages"]) receivers.insert(message["receiver"].get<std::string>());
  EXPECT_EQ(receivers, (std::set<std::string>{"09121110025", "09121110026", "09121110027", "09121110028",
                                               "09121110029"}));
}

TEST_F(CampaignLists, ThePlanCountsARequestForEachTextOfItsOwnAndEstimatesTheirTime) {
  std::string csv = "name,mobile\n";
  for (int at = 0; at < 150; ++at) csv += "name" + std::to_string(at) + ",0912112" + std::to_string(1000 + at) + "\n";
  const auto file = Write("list.csv", csv).string();
  const json personal = CliJson(New("spring", {"--csv", file, "--text", "Hi {name}", "--parallel", "4", "--dry-run"}));
  EXPECT_EQ(personal["recipients"], 150);
  EXPECT_EQ(personal["requests"], 150);
  EXPECT_EQ(personal["parallel"], 4);
  // The estimate rests on a measured call, so its value changes from run to run and only its type
  // can be checked.
  EXPECT_TRUE(personal["estimatedSeconds"].is_number()) << personal.dump();
  const json shared = CliJson(New("spring", {"--csv", file, "--text", "Hi", "--dry-run"}));
  // With one text for all, the 150 recipients fit in a batch of 100 and one of 50.
  EXPECT_EQ(shared["requests"], 2);
  // At most 30 batches a minute, 150 requests take at least 149 pauses of two seconds.
  const json rated = CliJson(New("spring", {"--csv", file, "--text", "Hi {name}", "--rate", "30", "--dry-run"}));
  EXPECT_GE(rated["estimatedSeconds"].get<double>(), 298.0);

  const auto shown = Cli(New("spring", {"--csv", file, "--text", "Hi {name}", "--parallel", "4", "--dry-run"}));
  EXPECT_NE(shown.output.find("requests    150, one a batch (a batch holds one text: recipients whose texts differ "
                              "are sent apart)"),
            std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find(" at --parallel 4\n"), std::string::npos) << shown.output;

  // Without the credit call's time there is nothing to estimate from.
  environment_["SMSDESK_ENDPOINT"] = RefusingEndpoint(refusingSocket_);
  EXPECT_NE(Cli(New("spring", {"--csv", file, "--text", "Hi", "--dry-run"})).output.find("time        not estimated"),
            std::string::npos);
}

TEST(PlanEstimate, RoundsOfParallelCallsAndNoFasterThanTheRate) {
  // 150 calls, four at once, need 38 rounds, the last one partly filled: 38 times 0.5 s is 19 s.
  EXPECT_EQ(cli::EstimatedSeconds(150, 0.5, 4, 0), 38 * 0.5);
  EXPECT_EQ(cli::EstimatedSeconds(150, 0.5, 1, 0), 75.0);
  // Sixty a minute is one call a second, so the 149 gaps between calls outweigh the 19 s the
  // rounds would take.
  EXPECT_EQ(cli::EstimatedSeconds(150, 0.5, 4, 60), 149.0);
  // A single call has no gap before it, so the rate adds nothing.
  EXPECT_EQ(cli::EstimatedSeconds(1, 0.5, 4, 60), 0.5);
  EXPECT_EQ(cli::EstimatedSeconds(150, std::nullopt, 4, 0), std::nullopt);
  EXPECT_EQ(cli::RoughDuration(0.2), "under a second");
  EXPECT_EQ(cli::RoughDuration(75), "about 75 s");
  EXPECT_EQ(cli::RoughDuration(1500), "about 25 min");
  // 7800 s is 130 minutes, told as hours and minutes, whereas 75 s above stays in seconds.
  EXPECT_EQ(cli::RoughDuration(7800), "about 2 h 10 min");
}

// A name that a spreadsheet program would run as a formula comes back from the report as the
// text it was; a number with its sign stays a number.
TEST_F(CampaignLists, TheCsvReportHoldsNoFormulaAProgramWouldRun) {
  const std::vector<std::string> names{"=HYPERLINK(\"http://x\",\"click\")", "+cmd|' /C calc'!A0", "-2+3",
                                       "@SUM(1+1)*cmd|' /C calc'!A0"};
  std::string csv = "name,mobile,balance\n";
  for (std::size_t at = 0; at < names.size(); ++at) {
    std::string quoted;
    // Doubles each quote, as CSV requires inside a quoted field. The first name also holds a
    // comma, so the fields have to be quoted.
    for (const char c : names[at]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += "\"" + quoted + "\",0912113000" + std::to_string(at) + ",-5\n";
  }
  const auto list = Write("list.csv", csv);
  ASSERT_EQ(Cli(New("spring", {"--csv", list.string(), "--text", "Hello"})).exitStatus, 0);
  ASSERT_EQ(Cli({"campaign", "run", "spring"}).exitStatus, 0);
  const auto report = home_ / "report.csv";
  const auto written = Cli({"campaign", "report", "spring", "--csv", report.string()});
  // Any status but 2 will do, since the test is about the cells written and not about how the
  // deliveries ended.
  ASSERT_NE(written.exitStatus, 2) << written.errorOutput;

  // Parsing without exceptions turns bad output into a discarded value, which the next line
  // reports as a plain failure.
  const json sheet = json::parse(Python({READ_SHEET_SCRIPT, "csv", report.string()}).output, nullptr, false);
  ASSERT_TRUE(sheet.is_object());
  ASSERT_EQ(sheet["rows"].size(), names.size() + 1);
  EXPECT_EQ(sheet["rows"][0][1], "name");
  std::set<std::string> found;
  for (std::size_t at = 1; at < sheet["rows"].size(); ++at) {
    found.insert(sheet["rows"][at][1].get<std::string>());
    // The balance starts with a minus like one of the names, but it is a whole number, so it must
    // come back without an apostrophe.
    EXPECT_EQ(sheet["rows"][at][3], "-5");
  }
  std::set<std::string> inert;
  // A leading apostrophe is what keeps each cell as text. Sets are compared so that the order of
  // the report's rows does not matter.
  for (const std::string& name : names) inert.insert("'" + name);
  EXPECT_EQ(found, inert);

  // Written to standard output, the same cells.
  const auto out = Cli({"campaign", "report", "spring", "--csv", "-"});
  EXPECT_NE(out.output.find(",'-2+3,09121130002,-5,"), std::string::npos) << out.output;
}

// Standard input is held to a list file's 64 MiB, and a token that is no number is echoed cut
// short, however long it is.
TEST_F(CampaignLists, StandardInputIsBoundedAndARefusedTokenEchoedShort) {
  // One MiB past the bound, and only blank lines, so a refusal can come only from the size and not
  // from a bad number.
  const std::string big((65u << 20), '\n');
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"send", "--from", kDemoLine, "--to-file", "-", "--text", "hi"},
        New("spring", {"--to-file", "-", "--text", "hi", "--dry-run"})}) {
    const auto refused = Cli(command, big);
    EXPECT_EQ(refused.exitStatus, 2) << command[0];
    EXPECT_TRUE(IsOneErrorLine(refused.errorOutput)) << refused.errorOutput;
    EXPECT_NE(refused.errorOutput.find("standard input holds more than 64 MiB; nothing was read"), std::string::npos)
        << refused.errorOutput;
  }

  // Read whole, 100 MiB of numbers took more than a gigabyte; held to the bound, a fraction.
  std::string numbers;
  while (numbers.size() < (100u << 20)) numbers += "09121234567\n";
  // The time program runs the CLI and writes its peak memory in KiB to the same standard error,
  // after the CLI's own message.
  const auto timed = test_support::RunProcess(
      {{"/usr/bin/time", "-f", "peak %M KiB", SMSDESK_CLI_EXECUTABLE, "send", "--from", kDemoLine, "--to-file", "-",
        "--text", "hi"},
       numbers,
       environment_});
  EXPECT_NE(timed.errorOutput.find("standard input holds more than 64 MiB"), std::string::npos) << timed.errorOutput;
  const std::size_t peak = timed.errorOutput.rfind("peak ");
  ASSERT_NE(peak, std::string::npos) << timed.errorOutput;
  // 400 shifted by 10 is 409600 KiB, or 400 MiB. stoull stops at the space before "KiB".
  EXPECT_LT(std::stoull(timed.errorOutput.substr(peak + 5)), 400u << 10) << timed.errorOutput;

  const std::string token(1u << 20, '7');
  const auto send = Cli({"send", "--from", kDemoLine, "--to-file", "-", "--text", "hi"}, token + "\n");
  EXPECT_EQ(send.exitStatus, 2);
  EXPECT_LT(send.errorOutput.size(), 400u) << send.errorOutput.size();
  // The echo is 63 characters and an ellipsis. The space in front makes sure the run of sevens
  // starts there and is not the tail of a longer one.
  EXPECT_NE(send.errorOutput.find(" " + std::string(63, '7') + "\u2026 ("), std::string::npos) << send.errorOutput;

  // A bad token refuses a send, but in a campaign's plan it is one invalid row to leave out, so
  // the status is 0. A plain list has no header, which makes the token row 2.
  const auto plan = Cli(New("spring", {"--to-file", "-", "--text", "hi", "--dry-run"}), "09121234567\n" + token + "\n");
  EXPECT_EQ(plan.exitStatus, 0) << plan.errorOutput.substr(0, 400);
  EXPECT_LT(plan.errorOutput.size(), 400u) << plan.errorOutput.size();
  EXPECT_NE(plan.errorOutput.find("row 2: \"" + std::string(63, '7') + "\u2026\""), std::string::npos)
      << plan.errorOutput.substr(0, 400);
}

}  // namespace
