/*
 * Writes report sheets as CSV and XLSX into a folder of the test's own and checks what another
 * program finds in them. ReadBack hands the file to a Python script in a child process and parses
 * the JSON it prints, so the writers are not judged by their own code. Both formats start from the
 * same report lines and are held against the same expected rows. The last test makes writing fail
 * or stop early and looks at what is left in the folder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include <smsdesk/DeliveryStates.h>
#include <smsdesk/ReportExport.h>

namespace smsdesk::sending {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A report whose cells hold what breaks careless writers: Persian, separators, quotes,
// line breaks, a leading zero, and a control character.
const std::vector<std::string> kFieldNames{"name", "note"};
// The last two lines give one cell for two field names, so the sheet has to fill in an empty note.
// A missing batch id and kNoStateYet must also come out as empty cells, not as numbers.
const std::vector<ReportLine> kLines{
    {"09000000001", {"علی رضايي", "plain"}, 41, 1, "رسيده به گوشي", "2026-12-24T06:40:00Z"},
    {"09000000002", {"Smith, \"Jo\"", "two\nlines"}, 41, 2, "نرسيده به گوشي", "2026-12-24T06:40:01Z"},
    {"09000000005", {"bell\x07here"}, 42, kNoStateYet, "too early", ""},
    {"09000000006", {"unsent"}, std::nullopt, kNoStateYet, "not sent", ""},
};

class ReportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep tests that run side by side out of each other's
    // files.
    folder_ = fs::temp_directory_path() / ("sending-export-" + std::string(info->name()) + "-" +
                                           std::to_string(::getpid()));
    // Clears what a run that ended before TearDown may have left under the same name; the tests
    // that count entries need an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  json ReadBack(const std::string& kind, const fs::path& file) {
    const test_support::ProcessResult result =
        test_support::RunProcess(
            {{"/usr/bin/python3", READ_SHEET_SCRIPT, kind, file.string()}, "", {}});
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
    // script's error output goes into the failure message.
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    return json::parse(result.output);
  }

  fs::path folder_;
};

// Every cell is text, even 41 and 1. The field names stand between the number and the batch id, so
// the columns run from A for the number through D for the batch id to G for the time seen.
const json kExpectedRows = json::array({
    {"number", "name", "note", "batch id", "state", "meaning", "seen at"},
    {"09000000001", "علی رضايي", "plain", "41", "1", "رسيده به گوشي", "2026-12-24T06:40:00Z"},
    {"09000000002", "Smith, \"Jo\"", "two\nlines", "41", "2", "نرسيده به گوشي", "2026-12-24T06:40:01Z"},
    {"09000000005", "bell\x07here", "", "42", "", "too early", ""},
    {"09000000006", "unsent", "", "", "", "not sent", ""},
});

TEST_F(ReportExportTest, CsvReadsBackCellForCell) {
  const fs::path file = folder_ / "report.csv";
  WriteCsvFile(file, ReportSheet(kFieldNames, kLines));
  const json found = ReadBack("csv", file);
  EXPECT_TRUE(found["bom"].get<bool>());
  EXPECT_EQ(found["rows"], kExpectedRows);
  // Mode 0600: the report holds phone numbers, and neither the group nor others may read it.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ReportExportTest, CsvToAStreamStartsWithTheByteOrderMark) {
  std::ostringstream out;
  WriteCsv(out, {{"a", "b"}, {{"1", "x,y"}}});
  // The literal is split after BF because a hex escape swallows every hex digit that follows, and
  // the "a" would be one. Only the cell with a comma is quoted, and the last row ends in CR LF
  // too.
  EXPECT_EQ(out.str(), "\xEF\xBB\xBF" "a,b\r\n1,\"x,y\"\r\n");
}

// Cells a spreadsheet program would run as formulas are read back by another program as
// the text they were, behind one quote; plain numbers, signed or not, stay numbers.
TEST_F(ReportExportTest, CsvCellsThatWouldRunAsFormulasAreWrittenInert) {
  // Each pair is the cell given and the cell read back. A leading sign alone does not decide: "-5"
  // is a number as a whole and stays, while "-2+3" and "+98 912 123 4567" are not and get the
  // quote. In "1-2" and "a=b" the sign is not in front, so they stay.
  const std::vector<std::pair<std::string, std::string>> cells{
      {"=HYPERLINK(\"http://x\",\"click\")", "'=HYPERLINK(\"http://x\",\"click\")"},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "'\r=1+1"},
      {"+98 912 123 4567", "'+98 912 123 4567"},
      {"-", "'-"},
      {"-5", "-5"},
      {"+989121234567", "+989121234567"},
      {"-2.5", "-2.5"},
      {"1-2", "1-2"},
      {"a=b", "a=b"},
  };
  Sheet sheet{{"cell"}, {}};
  for (const auto& [cell, written] : cells) sheet.rows.push_back({cell});
  const fs::path file = folder_ / "formulas.csv";
  WriteCsvFile(file, sheet);
  const json rows = ReadBack("csv", file)["rows"];
  ASSERT_EQ(rows.size(), cells.size() + 1);
  // Row 0 is the header, so the cell at index 0 is found in row 1. The size check above keeps
  // these indexes within range.
  for (std::size_t at = 0; at < cells.size(); ++at) EXPECT_EQ(rows[at + 1][0], cells[at].second) << cells[at].first;
}

TEST_F(ReportExportTest, XlsxReadsBackAsTextWithFrozenHeaderAndRightToLeft) {
  const fs::path file = folder_ / "report.xlsx";
  WriteXlsxFile(file, ReportSheet(kFieldNames, kLines));
  const json found = ReadBack("xlsx", file);
  json expected = kExpectedRows;
  // Counting the header as row 0, this is the name cell of the third report line.
  expected[3][1] = "bell\uFFFDhere";  // a worksheet cannot hold the control character
  EXPECT_EQ(found["rows"], expected);
  EXPECT_EQ(found["types"], json::array({"str"}));  // numbers keep their leading zero
  EXPECT_EQ(found["freeze"], "A2");
  EXPECT_TRUE(found["rightToLeft"].get<bool>());
  // The number column fits its 11 digits; the long "seen at" column is wider still.
  EXPECT_GE(found["widths"]["A"].get<double>(), 11);
  // A time such as 2026-12-24T06:40:00Z has 20 characters.
  EXPECT_GE(found["widths"]["G"].get<double>(), 20);
  EXPECT_LT(found["widths"]["D"].get<double>(), found["widths"]["G"].get<double>());
}

TEST_F(ReportExportTest, AFileThatCannotBeWrittenLeavesTheOldOneAndNoTraces) {
  const fs::path file = folder_ / "report.csv";
  std::ofstream(file) << "old";
  // A cell over the worksheet's limit makes the XLSX writer give up half-way.
  const std::string huge(40000, 'x');
  // A worksheet cell holds at most 32,767 characters, so 40,000 is too many.
  EXPECT_THROW(WriteXlsxFile(folder_ / "report.xlsx", {{"a"}, {{huge}}}), ExportError);
  EXPECT_THROW(WriteCsvFile(folder_ / "missing" / "report.csv", {{"a"}, {}}), ExportError);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  // Only report.csv may remain: no partial report.xlsx and no temporary file beside it.
  EXPECT_EQ(entries, 1u);
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "old");

  // A writer given up before its end leaves the old file too.
  for (const auto& make : {CsvFileWriter, XlsxFileWriter}) {
    // Both writers aim at the old report.csv and are destroyed at the end of the pass without
    // being finished. The row they were given must not reach that file.
    auto writer = make(file, {"a"});
    writer->Row({"new"});
  }
  std::ifstream again(file);
  std::getline(again, text);
  EXPECT_EQ(text, "old");
  entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace smsdesk::sending
