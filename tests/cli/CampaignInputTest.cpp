// What campaign new and opt-out take from a list or the command line, checked as send
// checks it: nothing the service's requests cannot carry is stored, nothing echoed back
// reaches a terminal raw, and no text costs more parts than one send may.
#include <string>

#include <sys/stat.h>

#include "CliHarness.h"

namespace {

using nlohmann::json;

class CampaignInput : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    StartSandbox();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
  }

  std::size_t StoredCampaigns() { return CliJson({"campaign", "list"})["campaigns"].size(); }
};

// A merge field brings the list's cells into the text: a cell the requests cannot carry
// stops new, naming the recipient and the place in the text, before anything is stored.
TEST_F(CampaignInput, AMergedCellWithAControlCharacterStopsNew) {
  const auto list = Write("list.csv", "number,name\n09121111111,Sara\n09122222222,Ali\x1b[5m\n");
  const auto result = Cli({"campaign", "new", "spring", "--from", kDemoLine, "--csv", list.string(), "--text",
                           "Hi {name}"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput)) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("the text to 09122222222: character 7 is U+001B"), std::string::npos)
      << result.errorOutput;
  EXPECT_EQ(StoredCampaigns(), 0u);
}

// A field long enough takes one row's text past the limit; --max-parts raises it.
TEST_F(CampaignInput, APartLimitHoldsForEveryMergedText) {
  const auto list = Write("list.csv", "number,note\n09121111111,short\n09122222222," + std::string(400, 'x') + "\n");
  const std::vector<std::string> plan{"campaign", "new", "long", "--from", kDemoLine, "--csv", list.string(),
                                      "--text", "{note}", "--dry-run"};
  std::vector<std::string> limited = plan;
  limited.insert(limited.end(), {"--max-parts", "2"});
  const auto refused = Cli(limited);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("the text to 09122222222 takes 3 SMS parts, more than the 2"),
            std::string::npos)
      << refused.errorOutput;
  EXPECT_EQ(CliJson(plan)["parts"], 4);  // 1 + 3, under the default limit of 10
}

// Rows left out are named on standard error with their control characters escaped.
TEST_F(CampaignInput, RowsLeftOutAreEchoedEscaped) {
  const auto list = Write("list.txt", "09121111111\n0912111\x1b[31m\a\n");
  const auto result = Cli({"campaign", "new", "c", "--from", kDemoLine, "--to-file", list.string(), "--text", "hi",
                           "--dry-run"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.errorOutput.find('\x1b'), std::string::npos) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("row 2: \"0912111\\e[31m\\x07\""), std::string::npos) << result.errorOutput;
}

// A list saved as "Unicode text" is UTF-16 with its mark, in either byte order: it is read
// as such, and a file cut short gets one clear line.
TEST_F(CampaignInput, UnicodeTextListsAreReadAsUtf16) {
  const auto csv = Write("list.csv", Utf16File(u"number\tname\r\n09121111111\tسارا\r\n", false));
  const json plan = CliJson({"campaign", "new", "a", "--from", kDemoLine, "--csv", csv.string(), "--text",
                             "سلام {name}", "--dry-run"});
  EXPECT_EQ(plan["recipients"], 1);
  EXPECT_EQ(plan["texts"], json::array({"سلام سارا"}));

  const auto plain = Write("list.txt", Utf16File(u"09121111111\n09122222222\n", true));
  EXPECT_EQ(CliJson({"campaign", "new", "b", "--from", kDemoLine, "--to-file", plain.string(), "--text", "hi",
                     "--dry-run"})["recipients"],
            2);

  const auto cut = Write("cut.txt", Utf16File(u"09121111111", false) + "x");
  const auto refused =
      Cli({"campaign", "new", "c", "--from", kDemoLine, "--to-file", cut.string(), "--text", "hi"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput)) << refused.errorOutput;
  EXPECT_NE(refused.errorOutput.find("cut.txt: is UTF-16 text cut short"), std::string::npos) << refused.errorOutput;
}

// A mistyped number would be stored while the number meant is still sent to: add refuses
// it unless --allow-any-number, and remove takes any number off.
TEST_F(CampaignInput, OptOutStoresOnlyWhatLooksLikeAMobileNumberUnlessAsked) {
  const auto refused = Cli({"opt-out", "add", "0912 123 4567", "912345"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("912345 (does not start with 09); nothing was stored"), std::string::npos)
      << refused.errorOutput;
  EXPECT_EQ(CliJson({"opt-out", "list"})["optOut"], json::array());

  EXPECT_EQ(Cli({"opt-out", "add", "0912 123 4567", "912345", "--allow-any-number"}).exitStatus, 0);
  EXPECT_EQ(Cli({"opt-out", "list"}).output, "09121234567\n912345\n");
  EXPECT_EQ(Cli({"opt-out", "remove", "912345"}).exitStatus, 0);
  EXPECT_EQ(CliJson({"opt-out", "list"})["optOut"], json::array({"09121234567"}));
}

// Each account (service and user) has its list in the store of the state folder: another user,
// another service or another --state-dir sees none of it; import and export carry it.
TEST_F(CampaignInput, OptOutListsAreKeptPerAccountAndCarriedByImportAndExport) {
  ASSERT_EQ(Cli({"opt-out", "add", "09121111111", "09122222222"}).exitStatus, 0);
  const json mine = CliJson({"opt-out", "list"});
  EXPECT_EQ(mine["account"]["user"], kDemoUser);
  EXPECT_EQ(mine["optOut"].size(), 2u);
  const auto listed = Cli({"opt-out", "list"});
  EXPECT_NE(listed.errorOutput.find("the opt-out list of demo at "), std::string::npos) << listed.errorOutput;
  EXPECT_NE(listed.errorOutput.find(mine["store"].get<std::string>()), std::string::npos) << listed.errorOutput;
  EXPECT_EQ(CliJson({"--user", "other", "opt-out", "list"})["optOut"], json::array());
  EXPECT_EQ(CliJson({"--endpoint", "http://127.0.0.1:9/x", "opt-out", "list"})["optOut"], json::array());
  const std::string elsewhere = (home_ / "elsewhere").string();
  EXPECT_EQ(CliJson({"--state-dir", elsewhere, "opt-out", "list"})["optOut"], json::array());

  // campaign new leaves out the account's list, and another user's list does not touch it.
  ASSERT_EQ(Cli({"--user", "other", "opt-out", "add", "09123333333"}).exitStatus, 0);
  const auto list = Write("list.txt", "09121111111\n09123333333\n09124444444\n");
  const json plan = CliJson({"campaign", "new", "c", "--from", kDemoLine, "--to-file", list.string(), "--text", "hi",
                             "--dry-run"});
  EXPECT_EQ(plan["optedOut"], 1);
  EXPECT_EQ(plan["recipients"], 2);

  const std::string exported = (home_ / "opt-out.txt").string();
  const json written = CliJson({"opt-out", "export", exported});
  EXPECT_EQ(written["command"], "opt-out export");
  EXPECT_EQ(written["count"], 2);
  struct stat file {};
  ASSERT_EQ(stat(exported.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(Cli({"opt-out", "export", "-"}).output, "09121111111\n09122222222\n");
  const json imported = CliJson({"--state-dir", elsewhere, "opt-out", "import", exported});
  EXPECT_EQ(imported["command"], "opt-out import");
  EXPECT_EQ(imported["added"], json::array({"09121111111", "09122222222"}));
  EXPECT_EQ(CliJson({"--state-dir", elsewhere, "opt-out", "list"})["optOut"], mine["optOut"]);
  const auto fromInput = Cli({"opt-out", "import", "-"}, "+98 912 555 5555\n0912 222 2222\n");
  EXPECT_EQ(fromInput.output, "added 1 number (1 already on the list); 3 numbers are on the opt-out list\n");
  const auto refused = Cli({"opt-out", "import", "-"}, "0912555\n");
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("nothing was stored"), std::string::npos) << refused.errorOutput;
}

}  // namespace
