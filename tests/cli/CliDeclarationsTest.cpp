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
  std::string Complete(const std::vector<std::string>& typed) {
    std::string words = "smsdesk-cli";
    for (const std::string& word : typed) words += " '" + word + "'";
    const std::string script = "source '" SMSDESK_CLI_COMPLETION "' && complete -p smsdesk-cli && "
                               "COMP_WORDS=(" + words + ") && COMP_CWORD=" +
                               std::to_string(typed.size()) +
                               " && _smsdesk_cli && echo \"${COMPREPLY[*]}\"";
    const auto result = test_support::RunProcess({{"/usr/bin/bash", "--norc", "-c", script}, "", {}});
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
  EXPECT_EQ(Words(Complete({"campaign", "r"})), (std::set<std::string>{"run", "report"}));
  EXPECT_EQ(Words(Complete({"--json", "opt-out", ""})).count("add"), 1u);
  EXPECT_EQ(Words(Complete({"campaign", "--from", kDemoLine, "n"})), std::set<std::string>{"new"});
  const std::set<std::string> afterAction = Words(Complete({"campaign", "new", ""}));
  EXPECT_TRUE(afterAction.contains("--dry-run"));
  EXPECT_FALSE(afterAction.contains("run"));
  EXPECT_FALSE(Words(Complete({"opt-out", "add", ""})).contains("remove"));
  // After an option that takes a file, the folder's files.
  Write("numbers.txt", "09121234567\n");
  EXPECT_NE(Complete({"send", "--to-file", (home_ / "num").string()}).find("numbers.txt"), std::string::npos);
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

}  // namespace
