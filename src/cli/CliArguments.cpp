#include "CliArguments.h"

#include <algorithm>
#include <string_view>

#include "ArgumentText.h"
#include "CommandLine.h"

namespace cli {

namespace {

// "--name" or "--name=value" of an option; the name without its value.
std::string_view NameOf(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

void RefusePasswordOption(std::span<const std::string> args) {
  for (const std::string& argument : args) {
    if (argument == "--") return;
    if (NameOf(argument) == "--password" || NameOf(argument) == "-p") {
      // The value is never repeated: it may be the password itself.
      throw UsageError(
          "--password is refused: a password on the command line is visible to every user of "
          "this machine; set SMSDESK_PASSWORD, use --password-file FILE, or type it when asked");
    }
  }
}

bool Declares(const CLI::App& command, std::string_view name) {
  const auto options = CommandOptions(command);
  return std::any_of(options.begin(), options.end(), [&](const CLI::Option* option) {
    return !option->get_positional() && option->check_lname(std::string(name.substr(2)));
  });
}

// Every command and every action with its subcommand: "campaign run" and its options.
std::vector<std::pair<std::string, const CLI::App*>> EveryCommand(const CLI::App& program) {
  std::vector<std::pair<std::string, const CLI::App*>> every;
  for (const CommandDeclaration& command : AllCommands()) {
    every.emplace_back(command.name, &ActionApp(program, command, nullptr));
    for (const CommandDeclaration& action : command.actions) {
      every.emplace_back(FullName(command, &action), &ActionApp(program, command, &action));
    }
  }
  return every;
}

// The first argument that no declaration took, as one line naming what is wrong with it.
[[noreturn]] void RefuseLeftOver(const CLI::App& program, const CommandDeclaration* command,
                                 const CommandDeclaration* action, const std::string& argument) {
  if (argument == "-" || !argument.starts_with("-")) {
    if (!command) {
      throw UsageError("unknown command \"" + argument + "\"; the commands are " + CommandList());
    }
    if (!command->actions.empty() && !action) {
      throw UsageError("unknown action \"" + argument + "\" of " + command->name + "; its actions are " +
                       ActionList(*command));
    }
    throw UsageError(FullName(*command, action) + " takes no argument \"" + argument + "\"");
  }
  const std::string name(NameOf(argument));
  const bool isLong = name.starts_with("--");
  std::vector<std::string> holders;
  if (isLong) {
    for (const auto& [holder, app] : EveryCommand(program)) {
      if (Declares(*app, name)) holders.push_back(holder);
    }
  }
  if (holders.empty()) throw UsageError("unknown option " + name);
  const std::string given = command ? FullName(*command, action) : "";
  if (given.empty() || std::find(holders.begin(), holders.end(), given) != holders.end()) {
    throw UsageError(name + " belongs after its " + (command && !command->actions.empty() ? "action" : "command"));
  }
  if (command && !command->actions.empty()) {
    // An option of another action names the action given and those that have it.
    std::string others;
    for (std::size_t i = 0; i < holders.size(); ++i) {
      others += (i == 0 ? "" : i + 1 == holders.size() ? " and " : ", ") + holders[i];
    }
    throw UsageError(name + " is not an option of " + given + " (" + others + (holders.size() == 1 ? " has" : " have") +
                     " it)");
  }
  throw UsageError(name + " is not an option of " + given);
}

// CLI11's "--text: At Most 1 required but received 2" and "--text: 1 required TEXT missing".
[[noreturn]] void RefuseMismatch(const CLI::ArgumentMismatch& error) {
  const std::string text = error.what();
  const std::string name = text.substr(0, text.find(':'));
  if (text.find("missing") != std::string::npos) throw UsageError(name + " needs a value");
  throw UsageError(name + " was given more than once; give it once");
}

std::string NeedTitle(const CLI::App& command, const std::string& name) {
  const CLI::Option* option = command.get_option_no_throw(name);
  return option ? OptionTitle(*option) : name;
}

std::size_t GivenCount(const Need& need, const CLI::App& command) {
  std::size_t given = 0;
  for (const std::string& option : need.options) given += command.count(option) > 0 ? 1 : 0;
  return given;
}

void CheckNeeds(const CommandDeclaration& declaration, const std::string& fullName, const CLI::App& command) {
  // Too much given is named before anything missing.
  std::vector<const Need*> order;
  for (const Need& need : declaration.needs) {
    if (need.exclusive && GivenCount(need, command) > 1) order.push_back(&need);
  }
  for (const Need& need : declaration.needs) order.push_back(&need);
  for (const Need* needPointer : order) {
    const Need& need = *needPointer;
    const std::size_t given = GivenCount(need, command);
    std::string titles;
    for (std::size_t i = 0; i < need.options.size(); ++i) {
      titles += (i == 0 ? "" : i + 1 == need.options.size() ? (need.exclusive ? " and " : " or ") : ", ") +
                NeedTitle(command, need.options[i]);
    }
    if (need.exclusive && given > 1) throw UsageError("give only one of " + titles);
    if (given == 0) {
      throw UsageError(fullName + " needs " + need.what + ": " +
                       (need.exclusive ? "one of " : "") + titles);
    }
  }
}

void CheckStandardInput(const CliArguments& a) {
  const int readers = (a.passwordFile == "-") + (a.toFile == "-") + (a.textFile == "-");
  if (readers > 1) {
    throw UsageError("standard input can give only one of the password, the recipients and the "
                     "text");
  }
}

}  // namespace

std::string CommandName(Command command) {
  return command == Command::None ? std::string() : DeclarationOf(command).name;
}

CliArguments ParseCliArguments(std::span<const std::string> args) {
  RefusePasswordOption(args);
  CliArguments arguments;
  const std::unique_ptr<CLI::App> program = DeclareCommandLine(arguments);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
  try {
    program->parse(reversed);
  } catch (const CLI::ArgumentMismatch& error) {
    RefuseMismatch(error);
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  } catch (const smsdesk::SettingsError& error) {
    throw UsageError(error.what());
  }

  const CLI::App* chosen = nullptr;
  for (const CLI::App* command : program->get_subcommands()) chosen = command;
  const CommandDeclaration* command = nullptr;
  const CommandDeclaration* action = nullptr;
  const CLI::App* chosenAction = nullptr;
  if (chosen && chosen->get_name() == kHelpCommand) {
    arguments.help = true;
    if (!arguments.helpTopic.empty()) {
      command = FindCommand(arguments.helpTopic.front());
      if (!command) RefuseLeftOver(*program, nullptr, nullptr, arguments.helpTopic.front());
      if (arguments.helpTopic.size() > 1) {
        action = FindAction(*command, arguments.helpTopic[1]);
        if (!action) RefuseLeftOver(*program, command, nullptr, arguments.helpTopic[1]);
      }
    }
  } else if (chosen) {
    command = FindCommand(chosen->get_name());
    for (const CLI::App* subcommand : chosen->get_subcommands()) chosenAction = subcommand;
    if (chosenAction) action = FindAction(*command, chosenAction->get_name());
  }
  if (command) arguments.command = command->command;
  if (action) {
    arguments.action = action->name;
    arguments.campaign.action = action->action;
  }
  if (const auto leftOver = program->remaining(); !leftOver.empty()) {
    RefuseLeftOver(*program, command, action, leftOver.front());
  }
  if (arguments.help || arguments.version) {
    return arguments;
  }
  if (arguments.command == Command::None) {
    throw UsageError("no command; the commands are " + CommandList());
  }
  if (!command->actions.empty() && !action && !command->actionOptional) {
    throw UsageError(command->name + " needs an action: " + ActionList(*command));
  }
  if (action) {
    // CLI11 hands an option the action lacks to its command: the command's own are not the
    // action's.
    for (const CLI::Option* option : CommandOptions(*chosen)) {
      if (option->count() > 0) {
        throw UsageError(OptionTitle(*option).substr(0, OptionTitle(*option).find(' ')) + " is not an option of " +
                         FullName(*command, action) + " (" + command->name + " has it)");
      }
    }
  }
  CheckNeeds(action ? *action : *command, FullName(*command, action), action ? *chosenAction : *chosen);
  CheckStandardInput(arguments);
  if (arguments.from) CheckSendableText(*arguments.from, "the sender line (--from)");
  for (const std::string& line : arguments.fromNumbers) CheckSendableText(line, "--from " + Escaped(line));
  // A campaign's name is stored and printed back by every later command.
  if (arguments.campaign.name) CheckSendableText(*arguments.campaign.name, "the campaign name");
  if (arguments.campaign.fromReport) CheckSendableText(*arguments.campaign.fromReport, "--from-report");
  if (arguments.campaign.fromCampaign) CheckSendableText(*arguments.campaign.fromCampaign, "--from-campaign");
  return arguments;
}

}  // namespace cli
