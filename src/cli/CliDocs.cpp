#include "CliDocs.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "CommandLine.h"
#include "ExitStatusTexts.h"

namespace cli {

namespace {

std::string RoffText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += "\\e";
    else if (c == '-') escaped += "\\-";
    else escaped += c;
  }
  return escaped;
}

// One roff source line per line of the text; none may start as a request.
std::string RoffLines(const std::string& text) {
  std::string lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with('.') || line.starts_with('\'')) line = "\\&" + line;
    lines += RoffText(line) + "\n";
  }
  return lines;
}

// Option names bold, value names italic, brackets and bars plain.
std::string RoffUsage(const std::string& usage) {
  std::string out;
  std::istringstream words(usage);
  bool first = true;
  for (std::string word; words >> word;) {
    const std::size_t begin = word.find_first_not_of("([");
    const std::size_t end = word.find_last_not_of(")].,") + 1;
    std::string core = begin < end ? word.substr(begin, end - begin) : "";
    const std::string font = core.starts_with('-') || core.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
                                                         std::string::npos
                                 ? "\\fB"
                                 : "\\fI";
    out += (first ? "" : " ") + RoffText(word.substr(0, begin)) +
           (core.empty() || core == "|" ? RoffText(core) : font + RoffText(core) + "\\fP") +
           RoffText(word.substr(std::min(end, word.size())));
    first = false;
  }
  return out;
}

std::string RoffEntries(const std::vector<const CLI::Option*>& options) {
  std::string text;
  for (const CLI::Option* option : options) {
    text += ".TP\n" + RoffUsage(OptionTitle(*option)) + "\n" + RoffLines(option->get_description());
  }
  return text;
}

std::string CommandsSection(const CLI::App& program) {
  std::string text;
  for (const CommandDeclaration& declaration : AllCommands()) {
    const CLI::App& command = *program.get_subcommand(declaration.name);
    std::string usage = declaration.name;
    for (const std::string& piece : Synopsis(declaration, command)) usage += " " + piece;
    text += ".TP\n" + RoffUsage(usage) + "\n" + RoffLines(declaration.about);
    const auto options = CommandOptions(command);
    if (!options.empty()) text += ".RS\n" + RoffEntries(options) + ".RE\n";
    if (!declaration.notes.empty()) text += ".IP\n" + RoffLines(declaration.notes);
  }
  const CLI::App& help = *program.get_subcommand(kHelpCommand);
  return text + ".TP\n" + RoffUsage(std::string(kHelpCommand) + " COMMAND") + "\n" +
         RoffLines(help.get_description());
}

std::string ExitStatusSection() {
  std::string text;
  for (const ExitStatusText& exit : ExitStatusTexts()) {
    text += ".TP\n.B " + std::to_string(exit.status) + "\n" + RoffLines(exit.when);
  }
  return text;
}

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The words of the command's first positional when it is a choice (campaign's actions).
std::vector<std::string> FirstPositionalWords(const std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* option : options) {
    if (option->get_positional()) return ChoiceWords(*option);
  }
  return {};
}

std::vector<std::string> OptionNames(const std::vector<const CLI::Option*>& options) {
  std::vector<std::string> names;
  for (const CLI::Option* option : options) {
    if (option->get_positional()) continue;
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

}  // namespace

std::string ManualPage(const std::string& pageTemplate) {
  CliArguments unused;
  const std::unique_ptr<CLI::App> program = DeclareCommandLine(unused);
  const std::string options =
      RoffEntries(GroupOptions(*program, kCommonGroup)) + RoffEntries(GroupOptions(*program, kSettingsGroup));
  std::string page;
  std::istringstream lines(pageTemplate);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".\\\" generated: COMMANDS") page += CommandsSection(*program);
    else if (line == ".\\\" generated: OPTIONS") page += options;
    else if (line == ".\\\" generated: EXIT STATUS") page += ExitStatusSection();
    else page += line + "\n";
  }
  return page;
}

std::string BashCompletion() {
  CliArguments unused;
  const std::unique_ptr<CLI::App> program = DeclareCommandLine(unused);
  std::vector<const CLI::Option*> everyOption = std::as_const(*program).get_options();
  std::vector<std::string> commandNames;
  for (const CommandDeclaration& declaration : AllCommands()) {
    commandNames.push_back(declaration.name);
    const auto options = CommandOptions(*program->get_subcommand(declaration.name));
    everyOption.insert(everyOption.end(), options.begin(), options.end());
  }

  // What follows an option that takes a value: file names, its words, or nothing offered.
  std::set<std::string> fileOptions, freeOptions;
  std::string choiceCases;
  std::set<std::string> choiceSeen;
  for (const CLI::Option* option : everyOption) {
    if (option->get_positional() || option->get_expected_max() == 0) continue;
    for (const std::string& name : OptionNames({option})) {
      const std::vector<std::string> words = ChoiceWords(*option);
      if (!words.empty()) {
        if (choiceSeen.insert(name).second) {
          choiceCases += "    " + name + ") COMPREPLY=($(compgen -W \"" + Words(words) +
                         "\" -- \"$cur\")); return ;;\n";
        }
      } else if (option->get_type_name().find("FILE") != std::string::npos) {
        fileOptions.insert(name);
      } else {
        freeOptions.insert(name);
      }
    }
  }
  const auto alternatives = [](const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
    return text;
  };
  std::set<std::string> valueOptions = fileOptions;
  valueOptions.insert(freeOptions.begin(), freeOptions.end());
  for (const std::string& seen : choiceSeen) valueOptions.insert(seen);

  const std::string common = Words(OptionNames(std::as_const(*program).get_options()));
  std::string commandCases;
  for (const CommandDeclaration& declaration : AllCommands()) {
    const auto options = CommandOptions(*program->get_subcommand(declaration.name));
    commandCases += "    " + declaration.name + ") words=\"" + Words(OptionNames(options)) + " $common\"";
    if (const auto actions = FirstPositionalWords(options); !actions.empty()) {
      commandCases += "; ((positionals == 0)) && words=\"" + Words(actions) + " $words\"";
    }
    commandCases += " ;;\n";
  }

  const std::string commands = Words(commandNames);
  std::string commandPattern = commands;
  std::replace(commandPattern.begin(), commandPattern.end(), ' ', '|');
  return "# bash completion of smsdesk-cli, made from its option declarations by the build.\n"
         "_smsdesk_cli() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local command='' words i positionals=0\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      " + alternatives(valueOptions) + ") ((i++)) ;;\n"
         "      -*) ;;\n"
         "      *) if [[ -n $command ]]; then ((positionals++));\n"
         "         elif [[ ${COMP_WORDS[i]} == @(" + commandPattern + "|" + kHelpCommand + ") ]]; then command=${COMP_WORDS[i]}; fi ;;\n"
         "    esac\n"
         "  done\n"
         "  case $prev in\n"
         "    " + alternatives(fileOptions) + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n" +
         choiceCases +
         "    " + alternatives(freeOptions) + ") COMPREPLY=(); return ;;\n"
         "  esac\n"
         "  local common='" + common + "'\n"
         "  case $command in\n"
         "    '') words=\"" + commands + " " + kHelpCommand + " $common\" ;;\n"
         "    " + kHelpCommand + ") words='" + commands + "' ;;\n" +
         commandCases +
         "  esac\n"
         "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "}\n"
         "complete -F _smsdesk_cli smsdesk-cli\n";
}

}  // namespace cli
