// Every JSON document smsdesk-cli prints is an object that names its command, usage errors
// included; and the smaller outputs: opt-out add and remove say what they changed, campaign
// status keeps its batches for --batches, and a password file others can read is warned of.
#include <sys/stat.h>

#include "CliHarness.h"

namespace {

using nlohmann::json;

// Runs smsdesk-cli through Cli and CliJson and checks what scripts rely on: JSON fields, exit
// statuses and short text results. SetUp gives the program a state folder below the test's home,
// so what one call stores, such as an opt-out number or a campaign, is there for the next call in
// the same test. Tests that need the service call StartSandbox first; the opt-out and status tests
// do without it, as they work on stored state alone. Within a test the order of calls matters,
// since later ones check what earlier ones left.
class CliJsonDocuments : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
  }
};

TEST_F(CliJsonDocuments, EveryDocumentIsAnObjectNamingItsCommand) {
  StartSandbox();
  const std::string list = Write("list.txt", "09121234567\n09127654321\n").string();
  struct Case {
    std::vector<std::string> arguments;
    const char* command;
  };
  // The rows run in this order on one shared state, so they cannot be shuffled. A number is added
  // before it is listed and removed, the campaign is stored before it is run, and delete comes
  // last because the rows above it still name "spring".
  const std::vector<Case> cases{
      {{"opt-out", "add", "09120000001"}, "opt-out add"},
      {{"opt-out", "list"}, "opt-out list"},
      {{"opt-out", "remove", "09120000001"}, "opt-out remove"},
      {{"campaign", "new", "spring", "--from", kDemoLine, "--to-file", list, "--text", "hi"}, "campaign new"},
      {{"campaign", "run", "spring", "--dry-run"}, "campaign run"},
      {{"campaign", "run", "spring"}, "campaign run"},
      {{"campaign", "status", "spring"}, "campaign status"},
      {{"campaign", "list"}, "campaign list"},
      {{"campaign", "report", "spring"}, "campaign report"},
      {{"campaign", "cancel", "spring"}, "campaign cancel"},
      {{"campaign", "delete", "spring"}, "campaign delete"},
      {{"history", "purge", "--before", "2020-01-01"}, "history purge"},
      {{"inbox", "sync"}, "inbox sync"},
      {{"inbox", "list"}, "inbox list"},
      {{"inbox", "read", "1001"}, "inbox read"},
      {{"conversation", "09121234567"}, "conversation"},
  };
  for (const Case& row : cases) {
    const json document = CliJson(row.arguments);
    EXPECT_TRUE(document.is_object()) << row.command;
    // A document without the key yields "", which fails the comparison and prints the document.
    EXPECT_EQ(document.value("command", ""), row.command) << document.dump();
  }
}

TEST_F(CliJsonDocuments, WithJsonAUsageErrorIsADocumentToo) {
  const auto refused = Cli({"campaign", "list", "--rate", "5", "--json"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput)) << refused.errorOutput;
  // With exceptions turned off, output that is not JSON parses to a discarded value. That is no
  // object, so the next line stops the test and shows the raw text.
  const json document = json::parse(refused.output, nullptr, false);
  ASSERT_TRUE(document.is_object()) << refused.output;
  EXPECT_EQ(document["command"], "campaign list");
  EXPECT_EQ(document["accepted"], false);
  EXPECT_EQ(document["error"]["kind"], "usage");
  // The detail is the error line without its prefix and newline. "smsdesk-cli: " is 13 characters
  // and the newline one more, so a line of 40 characters leaves 26.
  EXPECT_EQ(document["error"]["detail"], refused.errorOutput.substr(13, refused.errorOutput.size() - 14));
  EXPECT_EQ(document["error"]["maybeSent"], false);
  // One that no command is named in, and one found while running.
  EXPECT_TRUE(CliJson({"balance"}, 2)["command"].is_null());
  EXPECT_EQ(CliJson({"campaign", "status", "none"}, 2)["command"], "campaign status");
  // Without --json, standard output stays empty.
  EXPECT_EQ(Cli({"campaign", "status", "none"}).output, "");
}

TEST_F(CliJsonDocuments, OptOutAddAndRemoveSayWhatTheyChanged) {
  const auto added = Cli({"opt-out", "add", "0912 123 4567", "09127654321"});
  EXPECT_EQ(added.exitStatus, 0);
  EXPECT_EQ(added.output, "added 2 numbers; 2 numbers are on the opt-out list\n");
  // The first number is the one added above as "0912 123 4567", now in international form. Both
  // are stored as 09121234567, so only 09120000000 is new and the count goes from 2 to 3.
  const json again = CliJson({"opt-out", "add", "+989121234567", "09120000000"});
  EXPECT_EQ(again["added"], json::array({"09120000000"}));
  EXPECT_EQ(again["alreadyOn"], json::array({"09121234567"}));
  EXPECT_EQ(again["count"], 3);
  // Of the three numbers on the list one is taken off, which leaves 2; the other argument was
  // never added and is only counted as not on it.
  const auto removed = Cli({"opt-out", "remove", "09121234567", "09129999999"});
  EXPECT_EQ(removed.output, "removed 1 number (1 not on it); 2 numbers are on the opt-out list\n");
}

TEST_F(CliJsonDocuments, StatusPrintsTheSummaryAndTheBatchesWhenAsked) {
  const std::string list = Write("list.txt", "09121234567\n").string();
  ASSERT_EQ(Cli({"campaign", "new", "spring", "--from", kDemoLine, "--to-file", list, "--text", "hi"}).exitStatus, 0);
  const auto summary = Cli({"campaign", "status", "spring"});
  EXPECT_EQ(summary.exitStatus, 0);
  EXPECT_NE(summary.output.find("pending     1\n"), std::string::npos) << summary.output;
  EXPECT_EQ(summary.output.find("batch id"), std::string::npos) << summary.output;
  const auto batches = Cli({"campaign", "status", "spring", "--batches"});
  // The table is added after the summary, which must stay the same to the last character.
  EXPECT_TRUE(batches.output.starts_with(summary.output)) << batches.output;
  // Nothing has run yet, so batch 0 has no batch id and no code. Both columns stay blank but keep
  // their width: "pending" starts at column 17, right under "state".
  EXPECT_NE(batches.output.find("batch  batch id  state    code  recipients\n0                pending        1\n"),
            std::string::npos)
      << batches.output;
}

TEST_F(CliJsonDocuments, APasswordFileOthersCanReadIsWarnedOf) {
  StartSandbox();
  const std::filesystem::path file = Write("password", std::string(kDemoPassword) + "\n");
  // Reading by the group alone (0640) is enough for the warning; only the owner's own 0600 goes
  // without. The command succeeds in all three cases.
  for (const auto& [mode, warned] : std::vector<std::pair<mode_t, bool>>{{0644, true}, {0640, true}, {0600, false}}) {
    // The mode is set after the file is written because the umask does not alter what chmod sets.
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    const auto result = Cli({"credit", "--password-file", file.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find("can be read by other users") != std::string::npos, warned)
        << std::oct << mode << ": " << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find(kDemoPassword), std::string::npos);
  }
}

}  // namespace
