/*
 * Builds the CLI11 program from the table of command declarations and answers questions about
 * both. DeclareCommandLine makes the tree of program, commands and actions. The Find functions and
 * DeclarationOf look up the table, and ActionApp gets from a declaration to its subcommand by
 * name. OptionTitle and Synopsis turn options into the wording that the help and the manual page
 * share.
 */
#include "CommandLine.h"

#include <algorithm>

namespace cli {

// The options are bound to the fields of the argument, so it must outlive the returned program.
std::unique_ptr<CLI::App> DeclareCommandLine(CliArguments& bound) {
  auto program = std::make_unique<CLI::App>("The SMS web service's operations from the command line.",
                                            kProgramName);
  program->set_help_flag();  // --help is an option of ours: it must not stop the parse
  // Options the command does not know are the program's: common ones may follow the command.
  program->fallthrough();
  // Words that nothing takes do not make the CLI11 parse throw; they can be read from remaining()
  // afterwards. A subcommand copies settings such as this one and fallthrough from its parent when
  // it is added, so they must be set before the loop below.
  program->allow_extras();
  program->require_subcommand(0, 1);  // "help send": send is what help is asked about
  DeclareCommonOptions(*program, bound);
  for (const CommandDeclaration& declaration : AllCommands()) {
    CLI::App* command = program->add_subcommand(declaration.name, declaration.summary);
    if (declaration.declareOptions) declaration.declareOptions(*command, bound);
    // One action at most: a later word that names another action is a value, a campaign's
    // NAME "list" for one.
    if (!declaration.actions.empty()) command->require_subcommand(0, 1);
    for (const CommandDeclaration& action : declaration.actions) {
      CLI::App* subcommand = command->add_subcommand(action.name, action.summary);
      if (action.declareOptions) action.declareOptions(*subcommand, bound);
    }
  }
  // Added apart from the loop because it has no declaration; code that lists the commands from
  // AllCommands() has to add it itself. Its one or two words go to helpTopic, the command first.
  program->add_subcommand(kHelpCommand, "the help of one command or action, as COMMAND [ACTION] --help does")
      ->add_option("COMMAND", bound.helpTopic, "the command, and its action")
      ->expected(1, 2);
  return program;
}

// Gives "campaign run", or "campaign" when action is null. The completion script matches its
// "$command $action" against this, so the single space between the names matters.
std::string FullName(const CommandDeclaration& command, const CommandDeclaration* action) {
  return action ? command.name + " " + action->name : command.name;
}

// Matches the whole name exactly. The pointer is into command.actions and is valid only as long as
// that vector is left alone.
const CommandDeclaration* FindAction(const CommandDeclaration& command, std::string_view name) {
  const auto found = std::find_if(command.actions.begin(), command.actions.end(),
                                  [&](const CommandDeclaration& a) { return a.name == name; });
  return found == command.actions.end() ? nullptr : &*found;
}

std::string ActionList(const CommandDeclaration& command) {
  std::string list;
  for (std::size_t i = 0; i < command.actions.size(); ++i) {
    // The first name is tested for before the last, so a single action stands alone; two give "a
    // or b", and more have commas up to the last.
    list += (i == 0 ? "" : i + 1 == command.actions.size() ? " or " : ", ") + command.actions[i].name;
  }
  return list;
}

// Exact match, or null for an unknown name, "help" included.
const CommandDeclaration* FindCommand(std::string_view name) {
  const auto& commands = AllCommands();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const CommandDeclaration& c) { return c.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

// For commands that are known to be declared. A miss is a mistake in the program and not in what
// was typed, hence logic_error and not UsageError.
const CommandDeclaration& DeclarationOf(Command command) {
  for (const CommandDeclaration& declaration : AllCommands()) {
    if (declaration.command == command) return declaration;
  }
  throw std::logic_error("a command without a declaration");
}

std::string CommandList() {
  std::string list;
  for (const CommandDeclaration& declaration : AllCommands()) {
    list += (list.empty() ? "" : ", ") + declaration.name;
  }
  return list;
}

// Long names come before short ones whatever order they were declared in, and the value's type
// name follows once, after all of them. A positional is just its name.
std::string OptionTitle(const CLI::Option& option) {
  if (option.get_positional()) return option.get_name();
  std::string title;
  for (const std::string& name : option.get_lnames()) title += (title.empty() ? "--" : ", --") + name;
  for (const std::string& name : option.get_snames()) title += (title.empty() ? "-" : ", -") + name;
  if (!option.get_type_name().empty()) title += " " + option.get_type_name();
  return title;
}

// get_subcommand throws for a name it does not have, so the program must come from
// DeclareCommandLine and the action must belong to the command.
const CLI::App& ActionApp(const CLI::App& program, const CommandDeclaration& command,
                          const CommandDeclaration* action) {
  const CLI::App& app = *program.get_subcommand(command.name);
  return action ? *app.get_subcommand(action->name) : app;
}

std::vector<const CLI::Option*> CommandOptions(const CLI::App& command) {
  return command.get_options([](const CLI::Option*) { return true; });
}

// The group's name is compared exactly, so callers pass the same constants the options were
// declared with.
std::vector<const CLI::Option*> GroupOptions(const CLI::App& program, std::string_view group) {
  return program.get_options([&](const CLI::Option* option) { return option->get_group() == group; });
}

// Walks the options in declared order and looks up the first need that names each. Without a need
// an option is written in brackets, "[--all]"; as the only member of one that is not exclusive it
// stands bare, "BATCH_ID". An exclusive need becomes one group in parentheses.
std::vector<std::string> Synopsis(const CommandDeclaration& declaration, const CLI::App& command) {
  std::vector<std::string> pieces;
  std::vector<const Need*> written;
  for (const CLI::Option* option : CommandOptions(command)) {
    // An option that is not positional must have a long name, since front() of an empty list is
    // undefined. Needs name options with their hyphens, so "--" is put in front for the
    // comparison, while positionals are compared as they are.
    const std::string name = option->get_positional() ? option->get_name() : option->get_lnames().front();
    const auto need = std::find_if(declaration.needs.begin(), declaration.needs.end(), [&](const Need& n) {
      return std::find(n.options.begin(), n.options.end(),
                       option->get_positional() ? name : "--" + name) != n.options.end();
    });
    const bool repeated = option->get_items_expected_max() > 1;
    if (need == declaration.needs.end() || (need->options.size() == 1 && !need->exclusive)) {
      const bool needed = need != declaration.needs.end();
      pieces.push_back((needed ? OptionTitle(*option) : "[" + OptionTitle(*option) + "]") +
                       (repeated ? "..." : ""));
      continue;
    }
    if (need->exclusive) {
      // The group is written where its first member is declared, and later members are passed
      // over. For --text and --text-file the first gives "(--text TEXT | --text-file FILE|-)" and
      // the second adds nothing.
      if (std::find(written.begin(), written.end(), &*need) != written.end()) continue;
      written.push_back(&*need);
      std::string group;
      for (const std::string& member : need->options) {
        group += (group.empty() ? "(" : " | ") + OptionTitle(*command.get_option(member));
      }
      pieces.push_back(group + ")");
      continue;
    }
    // One or more of several: each written as optional, the help says one is needed.
    pieces.push_back("[" + OptionTitle(*option) + "]" + (repeated ? "..." : ""));
  }
  return pieces;
}

}  // namespace cli
