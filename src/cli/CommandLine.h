// smsdesk-cli's command line as CLI11 declarations: the program with its common options
// and one subcommand per command, every option bound to a field of CliArguments. The
// parser, the help, the manual page and the bash completion all read it.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CliArguments.h"
#include "commands/CommandDeclaration.h"

namespace cli {

inline constexpr char kProgramName[] = "smsdesk-cli";
// "smsdesk-cli help COMMAND" is "smsdesk-cli COMMAND --help".
inline constexpr char kHelpCommand[] = "help";

std::unique_ptr<CLI::App> DeclareCommandLine(CliArguments& bound);

const CommandDeclaration* FindCommand(std::string_view name);
const CommandDeclaration& DeclarationOf(Command command);
// The command's action of that name, or null.
const CommandDeclaration* FindAction(const CommandDeclaration& command, std::string_view name);
// "new, run, status or list"
std::string ActionList(const CommandDeclaration& command);
// The subcommand of the command, or of its action when there is one.
const CLI::App& ActionApp(const CLI::App& program, const CommandDeclaration& command,
                          const CommandDeclaration* action);

// "credit, send, delivery, inbox, messages, parts"
std::string CommandList();

// An option as the help names it: "--to NUMBER", "--help, -h", "BATCH_ID".
std::string OptionTitle(const CLI::Option& option);

// The options of a command, or of the program in one group, in their declared order.
std::vector<const CLI::Option*> CommandOptions(const CLI::App& command);
std::vector<const CLI::Option*> GroupOptions(const CLI::App& program, std::string_view group);

// The pieces of a command's usage line after its name: "BATCH_ID", "[--all]",
// "(--text TEXT | --text-file FILE|-)", "[--to NUMBER]...".
std::vector<std::string> Synopsis(const CommandDeclaration& declaration, const CLI::App& command);

}  // namespace cli
