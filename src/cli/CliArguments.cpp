/*
 * Turns the arguments of one smsdesk-cli call into a CliArguments, or throws UsageError at the
 * first thing wrong. ParseCliArguments walks them once from left to right: bare words go to
 * TakePositional, where the first becomes the command, and dashed ones go to the shared settings
 * options and then to the table in Options(). A table entry is checked against the command found
 * so far, so order on the line matters. What concerns the line as a whole waits for CheckComplete,
 * which is skipped for help and version.
 */
#include "CliArguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <string_view>

#include "SettingsOptions.h"

namespace cli {

namespace {

struct CommandEntry {
  Command command;
  std::string_view name;
};

// Read in both directions: TakePositional looks up a typed name, CommandName does the reverse.
// Command::None has no row, so it cannot be typed.
constexpr std::array<CommandEntry, 6> kCommands{{
    {Command::Credit, "credit"},
    {Command::Send, "send"},
    {Command::Delivery, "delivery"},
    {Command::Inbox, "inbox"},
    {Command::Messages, "messages"},
    {Command::Parts, "parts"},
}};

// The whole value must be used up: from_chars stops at the first character it cannot use, so "12x"
// leaves end before the x and is refused, as are "+5", a number too big for 32 bits and, with
// smallest 1, "0".
std::int32_t WholeNumber(const std::string& option, const std::string& value,
                         std::int32_t smallest) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      number < smallest) {
    throw UsageError(option + " takes a whole number from " + std::to_string(smallest) +
                     ", not \"" + value + "\"");
  }
  return number;
}

// MessageTypeOption in Commands.cpp turns these codes back into words, so the two must change
// together.
std::int32_t MessageTypeCode(const std::string& value) {
  if (value == "in") return 1;
  if (value == "out") return 2;
  if (value == "scheduled") return 3;
  throw UsageError("--type takes in, out or scheduled, not \"" + value + "\"");
}

using Store = std::function<void(CliArguments&, const std::string& value)>;

struct OptionEntry {
  std::string_view name;
  bool takesValue;
  std::vector<Command> commands;  // empty: every command, and before the command too
  Store store;
};

// Built once, on the first call, and shared afterwards. The store functions write straight into
// the result, so a repeated --text keeps the last value, while --to adds to a list.
const std::vector<OptionEntry>& Options() {
  using enum Command;
  static const std::vector<OptionEntry> options{
      {"--user", true, {}, [](CliArguments& a, const std::string& v) { a.user = v; }},
      {"--password-file", true, {},
       [](CliArguments& a, const std::string& v) { a.passwordFile = v; }},
      {"--json", false, {}, [](CliArguments& a, const std::string&) { a.json = true; }},
      {"--help", false, {}, [](CliArguments& a, const std::string&) { a.help = true; }},
      {"-h", false, {}, [](CliArguments& a, const std::string&) { a.help = true; }},
      {"--version", false, {}, [](CliArguments& a, const std::string&) { a.version = true; }},
      {"--from", true, {Send, Messages},
       [](CliArguments& a, const std::string& v) {
         // One name serves two commands: send has a single sender line, so a second --from is an
         // error, while messages collects a list. The command is already known here because
         // TakeOption lets --from through only after one of these two.
         if (a.command == Send) {
           if (a.from) throw UsageError("send takes one --from");
           a.from = v;
         } else {
           a.fromNumbers.push_back(v);
         }
       }},
      {"--flash", false, {Send}, [](CliArguments& a, const std::string&) { a.flash = true; }},
      {"--to", true, {Send}, [](CliArguments& a, const std::string& v) { a.to.push_back(v); }},
      {"--to-file", true, {Send}, [](CliArguments& a, const std::string& v) { a.toFile = v; }},
      {"--allow-any-number", false, {Send},
       [](CliArguments& a, const std::string&) { a.allowAnyNumber = true; }},
      {"--text", true, {Send, Parts}, [](CliArguments& a, const std::string& v) { a.text = v; }},
      {"--text-file", true, {Send, Parts},
       [](CliArguments& a, const std::string& v) { a.textFile = v; }},
      {"--recipients", true, {Parts},
       [](CliArguments& a, const std::string& v) { a.recipients = WholeNumber("--recipients", v, 1); }},
      {"--all", false, {Delivery, Messages},
       [](CliArguments& a, const std::string&) { a.all = true; }},
      {"--unread", false, {Inbox}, [](CliArguments& a, const std::string&) { a.unread = true; }},
      {"--type", true, {Messages},
       [](CliArguments& a, const std::string& v) { a.messageType = MessageTypeCode(v); }},
      {"--index", true, {Messages},
       [](CliArguments& a, const std::string& v) { a.index = WholeNumber("--index", v, 1); }},
      {"--count", true, {Messages},
       [](CliArguments& a, const std::string& v) { a.count = WholeNumber("--count", v, 1); }},
  };
  return options;
}

// "--name" or "--name=value" of an option; the name without its value.
std::string_view NameOf(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

// Called before any table lookup, so that the user gets the reason instead of a bare "unknown
// option". NameOf makes it catch "--password=..." as well.
void RefusePasswordOption(std::string_view argument) {
  if (NameOf(argument) == "--password" || NameOf(argument) == "-p") {
    // The value is never repeated: it may be the password itself.
    throw UsageError(
        "--password is refused: a password on the command line is visible to every user of "
        "this machine; set SMSDESK_PASSWORD, use --password-file FILE, or type it when asked");
  }
}

void TakePositional(CliArguments& arguments, const std::string& argument,
                    std::vector<std::string>& positionals) {
  // The first bare word must be a command; later ones are only collected, since how many are
  // allowed depends on the command and is judged in CheckComplete.
  if (arguments.command == Command::None) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CommandEntry& e) { return e.name == argument; });
    if (found == kCommands.end()) {
      throw UsageError("unknown command \"" + argument +
                       "\"; the commands are credit, send, delivery, inbox, messages, parts");
    }
    arguments.command = found->command;
  } else {
    positionals.push_back(argument);
  }
}

void TakeOption(CliArguments& arguments, std::span<const std::string> args, std::size_t& index) {
  const std::string& argument = args[index];
  const std::string_view name = NameOf(argument);
  const auto& options = Options();
  const auto option = std::find_if(options.begin(), options.end(),
                                   [&](const OptionEntry& e) { return e.name == name; });
  if (option == options.end()) {
    throw UsageError("unknown option " + std::string(name));
  }
  // With "--from 1 send" the command is still None, so --from is refused as misplaced; with
  // "credit --from 1" it is refused as foreign to credit.
  if (!option->commands.empty() &&
      std::find(option->commands.begin(), option->commands.end(), arguments.command) ==
          option->commands.end()) {
    throw UsageError(arguments.command == Command::None
                         ? std::string(name) + " belongs after its command"
                         : std::string(name) + " is not an option of " +
                               CommandName(arguments.command));
  }
  std::string value;
  if (option->takesValue) {
    // The value starts after the first equals sign, so "--text=a=b" stores "a=b" and "--text="
    // stores an empty value.
    if (name.size() < argument.size()) {
      value = argument.substr(name.size() + 1);
    } else if (index + 1 < args.size()) {
      // Stepping index here makes the caller's loop skip the value. It is taken whatever it looks
      // like: "--text --json" stores the text "--json".
      value = args[++index];
    } else {
      throw UsageError(std::string(name) + " needs a value");
    }
  } else if (name.size() < argument.size()) {
    throw UsageError(std::string(name) + " takes no value");
  }
  option->store(arguments, value);
}

void CheckComplete(const CliArguments& a, const std::vector<std::string>& positionals) {
  if (a.command == Command::None) {
    throw UsageError("no command; the commands are credit, send, delivery, inbox, messages, parts");
  }
  const std::string command = CommandName(a.command);
  const std::size_t wanted = a.command == Command::Delivery ? 1 : 0;
  if (positionals.size() > wanted) {
    throw UsageError(command + " takes no argument \"" + positionals[wanted] + "\"");
  }
  if (a.command == Command::Delivery && positionals.empty()) {
    throw UsageError("delivery needs the batch id: smsdesk-cli delivery BATCH_ID");
  }
  if (a.command == Command::Send || a.command == Command::Parts) {
    // Equal means both given or neither given; MessageText relies on exactly one being there.
    if (a.text.has_value() == a.textFile.has_value()) {
      throw UsageError(command + " needs one of --text TEXT and --text-file FILE");
    }
  }
  if (a.command == Command::Send) {
    if (!a.from) throw UsageError("send needs the sender line: --from NUMBER");
    if (a.to.empty() && !a.toFile) {
      throw UsageError("send needs recipients: --to NUMBER or --to-file FILE");
    }
    if (a.toFile == "-" && a.textFile == "-") {
      throw UsageError("standard input can give the recipients or the text, not both");
    }
  }
}

}  // namespace

std::string CommandName(Command command) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.command == command) return std::string(entry.name);
  }
  return {};
}

CliArguments ParseCliArguments(std::span<const std::string> args) {
  CliArguments arguments;
  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string& argument = args[index];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      TakePositional(arguments, argument, positionals);
      continue;
    }
    // After this even dashed words are positional, so "delivery -- -5" reaches the number check
    // instead of failing as an unknown option.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    RefusePasswordOption(argument);
    try {
      if (const std::size_t used = smsdesk::TakeSettingsOption(args, index, arguments.settings)) {
        // The loop adds one itself, so an option that used two arguments moves index by one here.
        index += used - 1;
        continue;
      }
    } catch (const smsdesk::SettingsError& error) {
      throw UsageError(error.what());
    }
    TakeOption(arguments, args, index);
  }
  // Leaves before the completeness check, so "send --help" needs no sender or text. Such a result
  // may lack fields the commands rely on.
  if (arguments.help || arguments.version) {
    return arguments;
  }
  CheckComplete(arguments, positionals);
  if (arguments.command == Command::Delivery) {
    std::int32_t id = 0;
    // CheckComplete has made sure that there is one positional. An empty one needs no test of its
    // own, because from_chars reports an error for it.
    const std::string& text = positionals.front();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) {
      throw UsageError("the batch id is a whole number, not \"" + text + "\"");
    }
    arguments.batchId = id;
  }
  return arguments;
}

}  // namespace cli
