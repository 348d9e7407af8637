/*
 * Renders the command line's own declarations as two texts: the roff sections of the manual page
 * and a bash completion script. ManualPage and BashCompletion each build the CLI11 program with
 * DeclareCommandLine, bound to a CliArguments that is never filled because nothing is parsed. They
 * then walk AllCommands() beside that program: the declarations give names, notes and actions, and
 * the matching CLI11 subcommands give the options. The helpers above them only build strings, so
 * an option changed in its declaration changes in both texts without an edit here.
 */
#include "CliDocs.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "CommandLine.h"
#include "ExitStatusTexts.h"

namespace cli {

namespace {

// Works through the text one character at a time, so the backslashes it adds are not escaped
// again. A hyphen becomes \- so that roff sets a plain minus, which can be copied into a shell:
// "--to" comes out as "\-\-to".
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
  // getline gives the last line whether or not a newline ends it, so each line comes out with
  // exactly one newline, and empty text gives no line at all.
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with('.') || line.starts_with('\'')) line = "\\&" + line;
    lines += RoffText(line) + "\n";
  }
  return lines;
}

// Option names bold, value names italic, brackets and bars plain.
std::string RoffUsage(const std::string& usage) {
  // Splits at white space and sets each word by itself, so a run of spaces in the usage comes out
  // as one. In "[--to NUMBER]..." the word "[--to" is a plain bracket and a bold "--to", and
  // "NUMBER]..." is an italic "NUMBER" followed by a plain "]...".
  std::string out;
  std::istringstream words(usage);
  bool first = true;
  for (std::string word; words >> word;) {
    const std::size_t begin = word.find_first_not_of("([");
    // For a word made up of closing marks, such as "...", find_last_not_of gives npos and the + 1
    // wraps to 0. The core is then empty and the whole word is written by the last substr.
    const std::size_t end = word.find_last_not_of(")].,") + 1;
    std::string core = begin < end ? word.substr(begin, end - begin) : "";
    // A leading hyphen is tested before capitals. Words without a capital, such as a command's
    // name, are bold too; what is left, like BATCH_ID, is a value and italic.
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

// .TP takes the next source line as the tag and the lines after it as the indented body, so the
// title has to stay on one line.
std::string RoffEntries(const std::vector<const CLI::Option*>& options) {
  std::string text;
  for (const CLI::Option* option : options) {
    text += ".TP\n" + RoffUsage(OptionTitle(*option)) + "\n" + RoffLines(option->get_description());
  }
  return text;
}

// Serves commands and actions alike: the caller passes the full name along with the declaration
// and the subcommand that belong together.
std::string CommandEntry(const std::string& name, const CommandDeclaration& declaration, const CLI::App& command) {
  std::string usage = name;
  for (const std::string& piece : Synopsis(declaration, command)) usage += " " + piece;
  std::string text = ".TP\n" + RoffUsage(usage) + "\n" + RoffLines(declaration.about);
  const auto options = CommandOptions(command);
  // .RS moves the margin in so that the options' own .TP entries sit under the command, and .RE
  // must move it back before the notes. The .IP then keeps the notes in the entry's indented body,
  // as a new paragraph.
  if (!options.empty()) text += ".RS\n" + RoffEntries(options) + ".RE\n";
  if (!declaration.notes.empty()) text += ".IP\n" + RoffLines(declaration.notes);
  return text;
}

// A command without actions gives one entry. One whose action is optional gives its own entry and
// then one for each action, and one that needs an action gives a heading entry with the word
// ACTION in place of a synopsis.
std::string CommandsSection(const CLI::App& program) {
  std::string text;
  for (const CommandDeclaration& declaration : AllCommands()) {
    if (declaration.actions.empty() || declaration.actionOptional) {
      text += CommandEntry(declaration.name, declaration, ActionApp(program, declaration, nullptr));
    }
    if (declaration.actions.empty()) continue;
    // A command that is only its actions: what it is, then each action with its own options.
    if (!declaration.actionOptional) {
      text += ".TP\n" + RoffUsage(declaration.name + " ACTION") + "\n" + RoffLines(declaration.about);
      if (!declaration.notes.empty()) text += ".IP\n" + RoffLines(declaration.notes);
    }
    for (const CommandDeclaration& action : declaration.actions) {
      text += CommandEntry(FullName(declaration, &action), action, ActionApp(program, declaration, &action));
    }
  }
  // The help command is added to the program by DeclareCommandLine and is no part of
  // AllCommands(), so its entry is written here by hand.
  const CLI::App& help = *program.get_subcommand(kHelpCommand);
  return text + ".TP\n" + RoffUsage(std::string(kHelpCommand) + " COMMAND [ACTION]") + "\n" +
         RoffLines(help.get_description());
}

std::string ExitStatusSection() {
  std::string text;
  for (const ExitStatusText& exit : ExitStatusTexts()) {
    text += ".TP\n.B " + std::to_string(exit.status) + "\n" + RoffLines(exit.when);
  }
  return text;
}

// Joins with single spaces, the form in which the script's words variables and compgen -W take a
// list.
std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A positional or an option whose value is a stored campaign's name: completed with them.
bool TakesCampaign(const CLI::Option& option) { return option.get_type_name() == "CAMPAIGN"; }

// The first in declared order, or null for a command that takes options only; callers must test
// for null.
const CLI::Option* FirstPositional(const std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* option : options) {
    if (option->get_positional()) return option;
  }
  return nullptr;
}

// Joins with bars, the form of alternatives in a bash case label and inside @( ).
std::string Pattern(std::vector<std::string> words) {
  std::string pattern;
  for (const std::string& word : words) pattern += (pattern.empty() ? "" : "|") + word;
  return pattern;
}

// Names as they are typed, the long ones of an option before its short ones: "--help", then "-h".
// Positionals have nothing to type and are left out.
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

// Copies the template line by line and puts a section in place of each marker. A marker must be
// the whole line: with a trailing space it is copied like other text, and roff then skips it as a
// comment.
std::string ManualPage(const std::string& pageTemplate) {
  // Declared before the program so that it is destroyed after it, because the options are bound to
  // its fields.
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

// Works in three steps: collect the options of the program, of each command and of each action;
// sort those that take a value by what can be offered for it; then write the script with the
// resulting lists as case labels and word lists.
std::string BashCompletion() {
  CliArguments unused;
  const std::unique_ptr<CLI::App> program = DeclareCommandLine(unused);
  // as_const selects the get_options overload that returns pointers to const options, the element
  // type of this vector.
  std::vector<const CLI::Option*> everyOption = std::as_const(*program).get_options();
  std::vector<std::string> commandNames;
  std::vector<std::string> commandsWithActions;
  for (const CommandDeclaration& declaration : AllCommands()) {
    commandNames.push_back(declaration.name);
    if (!declaration.actions.empty()) commandsWithActions.push_back(declaration.name);
    const auto options = CommandOptions(ActionApp(*program, declaration, nullptr));
    everyOption.insert(everyOption.end(), options.begin(), options.end());
    for (const CommandDeclaration& action : declaration.actions) {
      const auto own = CommandOptions(ActionApp(*program, declaration, &action));
      everyOption.insert(everyOption.end(), own.begin(), own.end());
    }
  }

  // What follows an option that takes a value: file names, its words, stored campaign
  // names, or nothing offered.
  std::set<std::string> fileOptions, freeOptions, campaignOptions;
  std::string choiceCases;
  std::set<std::string> choiceSeen;
  for (const CLI::Option* option : everyOption) {
    // A flag expects no value, so the word after it is not its own and must not be skipped or
    // completed as one.
    if (option->get_positional() || option->get_expected_max() == 0) continue;
    for (const std::string& name : OptionNames({option})) {
      const std::vector<std::string> words = ChoiceWords(*option);
      if (!words.empty()) {
        // The script looks at the option's name alone and not at the command it belongs to, so a
        // choice option declared by several commands gets one case arm, with the words of the
        // first one met.
        if (choiceSeen.insert(name).second) {
          choiceCases += "    " + name + ") COMPREPLY=($(compgen -W \"" + Words(words) +
                         "\" -- \"$cur\")); return ;;\n";
        }
      } else if (TakesCampaign(*option)) {
        campaignOptions.insert(name);
      } else if (option->get_type_name().find("FILE") != std::string::npos) {
        // A search and not a comparison, so that a type such as "FILE|-" counts as a file too.
        fileOptions.insert(name);
      } else {
        freeOptions.insert(name);
      }
    }
  }
  // The sets keep the names unique and sorted, so a name shared by several commands appears once
  // in a label.
  const auto alternatives = [](const std::set<std::string>& names) {
    return Pattern(std::vector<std::string>(names.begin(), names.end()));
  };
  // Options of all four kinds together. The script's word loop skips the value after each of them;
  // without that, the "send" in "--text send" would be taken for the command.
  std::set<std::string> valueOptions = fileOptions;
  valueOptions.insert(freeOptions.begin(), freeOptions.end());
  valueOptions.insert(campaignOptions.begin(), campaignOptions.end());
  for (const std::string& seen : choiceSeen) valueOptions.insert(seen);
  // The settings that say which store the names come from, passed on to the program.
  std::vector<std::string> storeSettings;
  // These names are among the valueOptions as well. The script therefore tests them in an earlier
  // case arm, which keeps the option and its value in the store array; after the general arm they
  // would only be skipped.
  for (const CLI::Option* option : GroupOptions(*program, kSettingsGroup)) {
    if (option->get_expected_max() != 0) {
      for (const std::string& name : OptionNames({option})) storeSettings.push_back(name);
    }
  }

  // The program's own options are offered after each command too, since they may be typed on
  // either side of it.
  const std::string common = Words(OptionNames(std::as_const(*program).get_options()));
  std::string commandCases;
  // Writes one arm of the script's case on "$command $action". The arm first handles a positional
  // that has completions of its own and returns from the function; otherwise it only sets words,
  // which the end of the script filters by what has been typed.
  const auto caseOf = [&](const std::string& pattern, const std::vector<const CLI::Option*>& options,
                          const std::vector<std::string>& actions) {
    std::string line = "    " + pattern + ") ";
    // What the first positional takes: a stored campaign's name, or a file's.
    if (const CLI::Option* first = FirstPositional(options); first && TakesCampaign(*first)) {
      // Applies only while no positional has been typed and the current word does not start with a
      // hyphen, so options can still be completed in the same place.
      line += "((positionals == 0)) && [[ $cur != -* ]] && { _smsdesk_cli_campaigns; return; }; ";
    } else if (first && first->get_type_name().find("FILE") != std::string::npos) {
      line += "((positionals == 0)) && [[ $cur != -* ]] && { COMPREPLY=($(compgen -f -- \"$cur\")); return; }; ";
    }
    // $common stays unexpanded in this string and is filled in by bash when the arm runs. The
    // actions, if there are any, go in front of the option names.
    line += "words=\"" + Words(OptionNames(options)) + " $common\"";
    if (!actions.empty()) line += "; words=\"" + Words(actions) + " $words\"";
    return line + " ;;\n";
  };
  for (const CommandDeclaration& declaration : AllCommands()) {
    std::vector<std::string> actionNames;
    for (const CommandDeclaration& action : declaration.actions) actionNames.push_back(action.name);
    // The space inside the quotes is needed: with no action typed yet, "$command $action" is "send
    // " and not "send".
    commandCases +=
        caseOf("'" + declaration.name + " '", CommandOptions(ActionApp(*program, declaration, nullptr)), actionNames);
    for (const CommandDeclaration& action : declaration.actions) {
      commandCases += caseOf("'" + FullName(declaration, &action) + "'",
                             CommandOptions(ActionApp(*program, declaration, &action)), {});
    }
  }
  // Only commands with actions get an arm here. For the others the script's "*" arm offers nothing
  // after "help COMMAND".
  std::string helpCases;
  for (const CommandDeclaration& declaration : AllCommands()) {
    if (declaration.actions.empty()) continue;
    std::vector<std::string> actionNames;
    for (const CommandDeclaration& action : declaration.actions) actionNames.push_back(action.name);
    helpCases += "        " + declaration.name + ") words='" + Words(actionNames) + "' ;;\n";
  }

  const std::string commands = Words(commandNames);
  // The script first reads the words before the cursor to find the command, the action, the help
  // topic and the number of positionals. If the previous word is an option that takes a value, it
  // completes that value and returns, and only then does it offer words for the command. For help
  // the positionals are counted from the topic on: at 0 it offers the commands, at 1 the topic's
  // actions, and above 1 nothing.
  return "# bash completion of smsdesk-cli, made from its option declarations by the build.\n"
         "# The stored campaigns' names, read from the store the command line names.\n"
         "_smsdesk_cli_campaigns() {\n"
         "  local name\n"
         "  COMPREPLY=()\n"
         "  while IFS= read -r name; do\n"
         "    if [[ $name == \"$cur\"* ]]; then COMPREPLY+=(\"$name\"); fi\n"
         "  done < <(\"${COMP_WORDS[0]}\" \"${store[@]}\" campaign list --names 2>/dev/null)\n"
         "}\n"
         "_smsdesk_cli() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local command='' action='' topic='' words i positionals=0\n"
         "  local -a store=()\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      " + Pattern(storeSettings) + ") store+=(\"${COMP_WORDS[i]}\" \"${COMP_WORDS[i+1]}\"); ((i++)) ;;\n"
         "      " + alternatives(valueOptions) + ") ((i++)) ;;\n"
         "      -*) ;;\n"
         "      *) if [[ -z $command ]]; then\n"
         "           [[ ${COMP_WORDS[i]} == @(" + Pattern(commandNames) + "|" + kHelpCommand + ") ]] && command=${COMP_WORDS[i]}\n"
         "         elif [[ $command == " + kHelpCommand + " ]]; then [[ -z $topic ]] && topic=${COMP_WORDS[i]}; ((positionals++))\n"
         "         elif [[ -z $action && $command == @(" + Pattern(commandsWithActions) + ") ]]; then action=${COMP_WORDS[i]}\n"
         "         else ((positionals++)); fi ;;\n"
         "    esac\n"
         "  done\n"
         "  case $prev in\n"
         "    " + alternatives(fileOptions) + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
         "    " + alternatives(campaignOptions) + ") _smsdesk_cli_campaigns; return ;;\n" +
         choiceCases +
         "    " + alternatives(freeOptions) + ") COMPREPLY=(); return ;;\n"
         "  esac\n"
         "  local common='" + common + "'\n"
         "  case \"$command $action\" in\n"
         "    ' ') words=\"" + commands + " " + kHelpCommand + " $common\" ;;\n"
         "    '" + kHelpCommand + " ') words='" + commands + "'\n"
         "      ((positionals == 1)) && case $topic in\n" + helpCases +
         "        *) words='' ;;\n"
         "      esac\n"
         "      ((positionals > 1)) && words='' ;;\n" +
         commandCases +
         "  esac\n"
         "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "}\n"
         "complete -F _smsdesk_cli smsdesk-cli\n";
}

}  // namespace cli
