// How a command of smsdesk-cli is declared: its name, what it does, and its options, each
// declared once with the field it fills and its help. The parser, the help texts, the
// manual page and the bash completion are all made from these declarations.
//
// To add a command: a file here with its declaration, a line in AllCommands.cpp, a value
// of Command and the fields it fills in CliArguments.h, and its run in Commands.cpp.
// A command with actions (campaign new, campaign run, ...) has one CLI11 subcommand per
// action: each action is declared in the file of its run, with only its own options and
// the run itself, and the command's declaration here lists them.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CliArguments.h"
#include "Commands.h"

namespace cli {

// Options (or a positional's name) of which the command needs at least one; with
// exclusive, exactly one.
struct Need {
  std::string what;  // "recipients", for "send needs recipients: --to NUMBER or ..."
  std::vector<std::string> options;
  bool exclusive = false;
};

struct CommandDeclaration {
  Command command;
  std::string name;
  std::string summary;  // one line in the overview
  std::string about;    // the first lines of its help
  std::string notes;    // after its options in its help; may be empty
  std::vector<Need> needs;
  std::function<void(CLI::App& command, CliArguments& bound)> declareOptions;
  // A command's actions, each a subcommand of its own; the command then has no options.
  std::vector<CommandDeclaration> actions = {};
  // An action's run, and the value it leaves in CliArguments::campaign.action.
  std::function<int(const CommandRun& run)> run = {};
  std::int32_t action = 0;
  // A command with actions that also runs without one (history, and history purge).
  bool actionOptional = false;
};

// "campaign run": a command's name, or its command's and the action's.
std::string FullName(const CommandDeclaration& command, const CommandDeclaration* action);

// Every command, in the order the help lists them.
const std::vector<CommandDeclaration>& AllCommands();

// The options common to every command, given before or after it.
void DeclareCommonOptions(CLI::App& program, CliArguments& bound);

// Group names of the options, as the help and the manual page sort them.
inline constexpr char kCommonGroup[] = "Common";
inline constexpr char kSettingsGroup[] = "Settings";

// --- option kinds with this program's own value checks and messages

// A whole number from smallest up; "--count takes a whole number from 1, not "x"".
CLI::Option* WholeNumberOption(CLI::App& app, const std::string& name, std::int32_t& target,
                               std::int32_t smallest, const std::string& valueName,
                               const std::string& help);

// One of a few words, each standing for a value.
using Choices = std::vector<std::pair<std::string, std::int32_t>>;
CLI::Option* ChoiceOption(CLI::App& app, const std::string& name, std::int32_t& target,
                          const Choices& choices, const std::string& help);

// The text or text file of send and parts.
void DeclareMessageTextOptions(CLI::App& app, CliArguments& bound);
// A kept template in place of the text, for send, parts and campaign new.
void DeclareTemplateOption(CLI::App& app, CliArguments& bound);

// The words of a choice option's value name ("in|out|scheduled"); empty for another option.
std::vector<std::string> ChoiceWords(const CLI::Option& option);

}  // namespace cli
