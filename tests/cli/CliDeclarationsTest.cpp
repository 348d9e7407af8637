// What is made from smsdesk-cli's option declarations: each command's help (also as
// "help COMMAND"), the bash completion and the manual page, all naming the same options.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliHarness.h"

namespace {

const std::vector<std::string> kCommands{"credit",   "send",    "delivery", "inbox",  "messages",
                                          "parts",    "history", "campaign", "opt-out"};
// The commands with actions, each action a subcommand with options of its own.
const std::vector<std::vector<std::string>> kActions{
    {"campaign", "new"},    {"campaign", "run"},    {"campaign", "status"}, {"campaign", "list"},
    {"campaign", "report"}, {"campaign", "cancel"}, {"campaign", "delete"}, {"opt-out", "add"},
    {"opt-out", "remove"},  {"opt-out", "list"},    {"opt-out", "import"},  {"opt-out", "export"},
    {"history", "purge"}};

std::vector<std::string> With(std::vector<std::string> words, const std::string& more) {
  words.push_back(more);
  return words;
}

// The option names a help text lists at the start of its lines ("  --to NUMBER  ...").
std::set<std::string> ListedOptions(const std::string& help) {
  std::set<std::string> names;
  const std::regex entry(R"(^  (--[a-z-]+)(, (-[a-z]))?)", std::regex::multiline);
  for (auto it = std::sregex_iterator(help.begin(), help.end(), entry); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
    if ((*it)[3].matched) names.insert((*it)[3]);
  }
  return names;
}

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) words.insert(word);
  return words;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << path;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class CliDeclarations : public CliHarness {
 protected:
  // What the completion offers for the words typed so far (the last one being completed).
  std::string Complete(const std::vector<std::string>& typed, const std::string& program = "smsdesk-cli") {
    std::string words = program;
    for (const std::string& word : typed) words += " '" + word + "'";
    const std::string script = "source '" SMSDESK_CLI_COMPLETION "' && complete -p smsdesk-cli && "
                               "COMP_WORDS=(" + words + ") && COMP_CWORD=" +
                               std::to_string(typed.size()) +
                               " && _smsdesk_cli; echo \"${COMPREPLY[*]}\"";
    const auto result = test_support::RunProcess({{"/usr/bin/bash", "--norc", "-c", script}, "", environment_});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_TRUE(result.output.starts_with("complete -F _smsdesk_cli smsdesk-cli\n")) << result.output;
    return result.output.substr(result.output.find('\n') + 1);
  }
};

TEST_F(CliDeclarations, HelpCommandIsTheCommandsHelpWithItsOptionsFirst) {
  const auto overview = Cli({"help"});
  EXPECT_EQ(overview.exitStatus, 0);
  EXPECT_EQ(overview.output, Cli({"--help"}).output);
  for (const std::string& command : kCommands) {
    const auto help = Cli({"help", command});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_EQ(help.output, Cli({command, "--help"}).output) << command;
    EXPECT_EQ(help.output, Cli({"--help", command}).output) << command;
    const std::size_t common = help.output.find("\nCommon options");
    ASSERT_NE(common, std::string::npos) << command;
    // The command's own options come before the common ones, and only there.
    const std::set<std::string> own = ListedOptions(help.output.substr(0, common));
    const std::set<std::string> shared = ListedOptions(help.output.substr(common));
    for (const std::string& option : own) EXPECT_FALSE(shared.contains(option)) << option;
    EXPECT_TRUE(shared.contains("--json") && shared.contains("--user") && shared.contains("--color"))
        << command;
  }
  EXPECT_TRUE(ListedOptions(Cli({"help", "send"}).output).contains("--allow-any-number"));

  // A command with actions lists them; each action's help is its own options alone.
  const std::string campaign = Cli({"campaign", "--help"}).output;
  for (const auto& action : kActions) {
    if (action[0] == "campaign") {
      EXPECT_NE(campaign.find("\n  " + action[1] + " "), std::string::npos) << action[1];
    }
  }
  EXPECT_FALSE(ListedOptions(campaign).contains("--rate"));
  for (const auto& action : kActions) {
    const std::string name = action[0] + " " + action[1];
    const auto help = Cli({"help", action[0], action[1]});
    EXPECT_EQ(help.exitStatus, 0) << name;
    EXPECT_TRUE(help.output.starts_with("Usage: smsdesk-cli " + name)) << help.output;
    EXPECT_EQ(help.output, Cli(With(action, "--help")).output) << name;
    EXPECT_EQ(help.output, Cli({"--help", action[0], action[1]}).output) << name;
  }
  const std::set<std::string> run = ListedOptions(Cli({"help", "campaign", "run"}).output);
  for (const char* option : {"--rate", "--parallel", "--dry-run", "--json"}) EXPECT_TRUE(run.contains(option)) << option;
  for (const char* option : {"--csv", "--text", "--wait", "--states", "--from"}) {
    EXPECT_FALSE(run.contains(option)) << option;
  }
  const std::set<std::string> report = ListedOptions(Cli({"campaign", "report", "--help"}).output);
  EXPECT_TRUE(report.contains("--wait") && report.contains("--csv") && !report.contains("--column"));
  // Listing received messages marks them read: both helps say so.
  for (const char* command : {"inbox", "messages"}) {
    EXPECT_NE(Cli({command, "--help"}).output.find("marks them read"), std::string::npos) << command;
  }
}

TEST_F(CliDeclarations, CompletionOffersWhatTheHelpLists) {
  const std::set<std::string> first = Words(Complete({""}));
  for (const std::string& command : kCommands) EXPECT_TRUE(first.contains(command)) << command;
  EXPECT_TRUE(first.contains("help"));
  EXPECT_EQ(Words(Complete({"de"})), std::set<std::string>{"delivery"});

  for (const std::string& command : kCommands) {
    const std::set<std::string> offered = Words(Complete({command, "--"}));
    for (const std::string& option : ListedOptions(Cli({command, "--help"}).output)) {
      if (option.starts_with("--")) {
        EXPECT_TRUE(offered.contains(option)) << command << " " << option;
      }
    }
    EXPECT_FALSE(offered.contains("send")) << "no command after " << command;
  }
  for (const auto& action : kActions) {
    const std::set<std::string> offered = Words(Complete(With(action, "--")));
    const std::set<std::string> listed = ListedOptions(Cli(With(action, "--help")).output);
    for (const std::string& option : listed) {
      if (option.starts_with("--")) {
        EXPECT_TRUE(offered.contains(option)) << action[1] << " " << option;
      }
    }
    // Only its own: an option is offered after an action only when its help lists it.
    for (const std::string& option : offered) {
      EXPECT_TRUE(listed.contains(option)) << action[0] << " " << action[1] << " offers " << option;
    }
  }
  EXPECT_EQ(Words(Complete({"help", "campaign", "st"})), std::set<std::string>{"status"});
  EXPECT_FALSE(Words(Complete({"credit", "--"})).contains("--flash"));
  EXPECT_EQ(Words(Complete({"messages", "--type", ""})), (std::set<std::string>{"in", "out", "scheduled"}));
  EXPECT_EQ(Words(Complete({"--color", "a"})), (std::set<std::string>{"always", "auto"}));
  EXPECT_EQ(Words(Complete({"help", "pa"})), std::set<std::string>{"parts"});
  // A value that is a command's name is a value: the command is still to come.
  EXPECT_TRUE(Words(Complete({"--user", "send", ""})).contains("credit"));
  // A flag takes no value: the word after it is the command, or another option.
  EXPECT_EQ(Words(Complete({"--json", "send", "--fl"})), std::set<std::string>{"--flash"});
  EXPECT_TRUE(Words(Complete({"send", "--flash", ""})).contains("--text"));
  // A command's actions first, then its options; after the action, the options alone.
  EXPECT_EQ(Words(Complete({"campaign", "r"})), (std::set<std::string>{"run", "run-due", "report"}));
  EXPECT_EQ(Words(Complete({"--json", "opt-out", ""})).count("add"), 1u);
  EXPECT_EQ(Words(Complete({"campaign", "--from", kDemoLine, "n"})), std::set<std::string>{"new"});
  const std::set<std::string> afterAction = Words(Complete({"campaign", "new", ""}));
  EXPECT_TRUE(afterAction.contains("--dry-run"));
  EXPECT_FALSE(afterAction.contains("run"));
  EXPECT_FALSE(Words(Complete({"opt-out", "add", ""})).contains("remove"));
  // After an option that takes a file, the folder's files.
  Write("numbers.txt", "09121234567\n");
  EXPECT_NE(Complete({"send", "--to-file", (home_ / "num").string()}).find("numbers.txt"), std::string::npos);
  EXPECT_NE(Complete({"opt-out", "import", (home_ / "num").string()}).find("numbers.txt"), std::string::npos);
}

TEST_F(CliDeclarations, ManualPageNamesEveryOptionAndFormatsCleanly) {
  const std::string page = ReadFile(SMSDESK_CLI_MANUAL);
  EXPECT_EQ(page.find("generated: COMMANDS"), std::string::npos);
  const auto roff = [](const std::string& text) {
    std::string escaped;
    for (const char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
  };
  std::set<std::string> options;
  for (const std::string& command : kCommands) {
    EXPECT_NE(page.find("\\fB" + roff(command) + "\\fP"), std::string::npos) << command;
    for (const std::string& option : ListedOptions(Cli({command, "--help"}).output)) options.insert(option);
  }
  for (const auto& action : kActions) {
    // Each action has an entry of its own: "campaign run NAME [--rate N]...".
    EXPECT_NE(page.find(".TP\n\\fB" + roff(action[0]) + "\\fP \\fB" + roff(action[1]) + "\\fP"), std::string::npos)
        << action[1];
    for (const std::string& option : ListedOptions(Cli(With(action, "--help")).output)) options.insert(option);
  }
  EXPECT_TRUE(options.contains("--rate") && options.contains("--dry-run"));
  for (const std::string& option : options) {
    EXPECT_NE(page.find(roff(option)), std::string::npos) << option;
  }
  for (const char* status : {".B 0\n", ".B 3\n", ".B 4\n", ".B 5\n", ".B 6\n", ".B 130\n"}) {
    EXPECT_NE(page.find(status), std::string::npos) << status;
  }
  const auto formatted = test_support::RunProcess(
      {{"/usr/bin/groff", "-k", "-man", "-Tutf8", "-ww", "-z", SMSDESK_CLI_MANUAL}, "", {}});
  EXPECT_EQ(formatted.exitStatus, 0);
  EXPECT_EQ(formatted.errorOutput, "");
}

// NAME of an action on a stored campaign is completed with the stored campaigns' names, read
// from the store the command line names, whatever the names hold.
TEST_F(CliDeclarations, CompletionOffersTheStoredCampaignNames) {
  const std::filesystem::path list = Write("list.txt", "09121234567\n");
  const std::filesystem::path other = home_ / "other-store";
  const std::string trap = "$(touch " + (home_ / "pwned").string() + ")";
  for (const std::string& name : {std::string("spring"), std::string("summer sale"), trap}) {
    // The credit cannot be read (nothing listens): the plan is stored without it.
    const auto made = Cli({"campaign", "new", name, "--from", kDemoLine, "--to-file", list.string(), "--text", "hi"});
    ASSERT_EQ(made.exitStatus, 0) << made.errorOutput;
  }
  ASSERT_EQ(Cli({"--state-dir", other.string(), "campaign", "new", "autumn", "--from", kDemoLine, "--to-file",
                 list.string(), "--text", "hi"})
                .exitStatus,
            0);
  const std::string program = SMSDESK_CLI_EXECUTABLE;
  for (const char* action : {"run", "status", "report"}) {
    const std::string offered = Complete({"campaign", action, ""}, program);
    EXPECT_NE(offered.find("spring"), std::string::npos) << action << ": " << offered;
    EXPECT_NE(offered.find("summer sale"), std::string::npos) << offered;
    EXPECT_NE(offered.find(trap), std::string::npos) << offered;
    EXPECT_EQ(offered.find("autumn"), std::string::npos) << offered;
  }
  EXPECT_FALSE(std::filesystem::exists(home_ / "pwned")) << "a name was run as a command";
  EXPECT_EQ(Complete({"campaign", "status", "su"}, program), "summer sale\n");
  EXPECT_EQ(Complete({"--state-dir", other.string(), "campaign", "run", ""}, program), "autumn\n");
  EXPECT_EQ(Complete({"campaign", "new", "--from-report", "sp"}, program), "spring\n");
  // After NAME, the action's options; a new campaign's NAME is not offered the stored ones.
  EXPECT_TRUE(Words(Complete({"campaign", "run", "spring", ""}, program)).contains("--parallel"));
  EXPECT_EQ(Complete({"campaign", "new", "sp"}, program), "\n");
}

}  // namespace
