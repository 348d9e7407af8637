/*
 * Builds the plain text of --help from the CLI11 declarations. CliHelp picks the first part, which
 * is the list of commands, a command that is only its actions, or one command or action with its
 * synopsis and options. It then appends the common options, the settings and the exit statuses,
 * which are the same for every topic. Entry lays out the two-column lists and UsageLine wraps the
 * synopses.
 */
#include "CliHelp.h"

#include <algorithm>

#include "CommandLine.h"
#include "ExitStatusTexts.h"
#include "SettingsOptions.h"

namespace cli {

namespace {

constexpr std::size_t kTitleWidth = 21;  // descriptions start in the column after it
constexpr std::size_t kLineWidth = 79;

// "  TITLE   description", further description lines under the first.
std::string Entry(const std::string& title, const std::string& description) {
  // With the indent of two, descriptions start after column 23. A title of 20 characters still
  // fits, with one space after it; one of 21 would touch the description, so that starts on the
  // next line.
  std::string line = "  " + title;
  // A long title has its description on the lines below it.
  line += line.size() + 1 > kTitleWidth + 2 ? "\n" + std::string(kTitleWidth + 2, ' ')
                                            : std::string(kTitleWidth + 2 - line.size(), ' ');
  std::string text;
  // The <= lets an empty description through once, so its title is still printed. For "a\nb" the
  // start goes 0, 2, 4 and the loop ends after two lines.
  for (std::size_t start = 0; start <= description.size();) {
    const std::size_t end = std::min(description.find('\n', start), description.size());
    text += line + description.substr(start, end - start) + "\n";
    line = std::string(kTitleWidth + 2, ' ');
    start = end + 1;
  }
  return text;
}

std::string Entries(const std::vector<const CLI::Option*>& options) {
  std::string text;
  for (const CLI::Option* option : options) text += Entry(OptionTitle(*option), option->get_description());
  return text;
}

// The pieces after "Usage: smsdesk-cli NAME", wrapped under the first one.
std::string UsageLine(const std::string& start, const std::vector<std::string>& pieces) {
  std::string text = start;
  std::size_t column = start.size();
  const std::size_t indent = start.size() + 1;
  for (const std::string& piece : pieces) {
    // The second condition keeps the first piece of a line where it is, so a piece too long for
    // any line overruns instead of leaving an empty line before it.
    if (column + 1 + piece.size() > kLineWidth && column > indent) {
      text += "\n" + std::string(indent - 1, ' ');
      column = indent - 1;
    }
    text += " " + piece;
    column += 1 + piece.size();
  }
  return text + "\n";
}

// Used for a command and for an action; the name is the full one, such as "campaign run", and
// declaration and command must describe the same thing. Options and notes bring their own blank
// line, so leaving one out leaves no gap.
std::string CommandPart(const std::string& name, const CommandDeclaration& declaration, const CLI::App& command) {
  std::string text = UsageLine(std::string("Usage: ") + kProgramName + " " + name, Synopsis(declaration, command)) +
                     declaration.about + "\n";
  const auto options = CommandOptions(command);
  if (!options.empty()) text += "\nOptions of " + name + ":\n" + Entries(options);
  if (!declaration.notes.empty()) text += "\n" + declaration.notes + "\n";
  return text;
}

// What each action of a command does, and where their options are.
std::string ActionEntries(const CommandDeclaration& declaration) {
  std::string text = "Actions of " + declaration.name + ":\n";
  for (const CommandDeclaration& action : declaration.actions) text += Entry(action.name, action.summary);
  return text + "\n" + std::string(kProgramName) + " " + declaration.name + " ACTION --help (or help " +
         declaration.name + " ACTION) lists an action's options.\n";
}

// A command that is only its actions.
std::string ActionsPart(const CommandDeclaration& declaration) {
  // The synopsis is a general one because the options belong to the actions, each of which has its
  // own help.
  std::string text = std::string("Usage: ") + kProgramName + " " + declaration.name + " ACTION [OPTION]...\n" +
                     declaration.about + "\n\n" + ActionEntries(declaration);
  if (!declaration.notes.empty()) text += "\n" + declaration.notes + "\n";
  return text;
}

std::string Overview(const CLI::App& program) {
  std::string text = std::string("Usage: ") + kProgramName +
                     " [OPTION]... COMMAND [COMMAND OPTION]...\n" + program.get_description() +
                     "\n\nCommands:\n";
  for (const CommandDeclaration& declaration : AllCommands()) {
    std::string title = declaration.name;
    if (!declaration.actions.empty()) title += declaration.actionOptional ? " [ACTION]" : " ACTION";
    // Only positionals go into the title; options are left to the command's own help.
    for (const CLI::Option* option : CommandOptions(*program.get_subcommand(declaration.name))) {
      if (option->get_positional()) title += " " + option->get_name();
    }
    text += Entry(title, declaration.summary);
  }
  // Not in AllCommands(), so it is added after the loop.
  const CLI::App* help = program.get_subcommand(kHelpCommand);
  return text + Entry(std::string(kHelpCommand) + " COMMAND [ACTION]", help->get_description());
}

std::string ExitStatusHelp() {
  std::string text = "Exit status:\n";
  for (const ExitStatusText& exit : ExitStatusTexts()) {
    text += Entry(std::to_string(exit.status), exit.when);
  }
  return text;
}

}  // namespace

std::string CliHelp(Command command, const std::string& action, const smsdesk::Environment& environment) {
  CliArguments unused;
  const std::unique_ptr<CLI::App> program = DeclareCommandLine(unused);
  std::string first;
  // None must be handled first, because DeclarationOf throws for a command that has no
  // declaration.
  if (command == Command::None) {
    first = Overview(*program);
  } else if (const CommandDeclaration& declaration = DeclarationOf(command); !action.empty()) {
    // The action must be one of this command's: FindAction gives null for other names and its
    // result is used directly.
    const CommandDeclaration& chosen = *FindAction(declaration, action);
    first = CommandPart(FullName(declaration, &chosen), chosen, ActionApp(*program, declaration, &chosen));
  } else if (!declaration.actions.empty() && !declaration.actionOptional) {
    first = ActionsPart(declaration);
  } else if (!declaration.actions.empty()) {
    // Here the action is optional, so the command has options of its own to show as well as the
    // list of actions.
    first = CommandPart(declaration.name, declaration, ActionApp(*program, declaration, nullptr)) + "\n" +
            ActionEntries(declaration);
  } else {
    first = CommandPart(declaration.name, declaration, ActionApp(*program, declaration, nullptr));
  }
  return first + "\nCommon options (before or after the command):\n" +
         Entries(GroupOptions(*program, kCommonGroup)) + "\n" +
         smsdesk::SettingsHelp(environment) + "\n" + ExitStatusHelp();
}

}  // namespace cli
