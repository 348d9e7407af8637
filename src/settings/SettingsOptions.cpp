#include "SettingsOptions.h"

#include <optional>
#include <string_view>

namespace smsdesk {

namespace {

// The value of "--name VALUE" or "--name=VALUE"; used counts the arguments it took.
std::optional<std::string> OptionValue(std::span<const std::string> args, std::size_t index,
                                       std::string_view name, std::size_t& used) {
  const std::string_view argument = args[index];
  if (argument == name) {
    if (index + 1 >= args.size()) {
      throw SettingsError(std::string(name) + " needs a value");
    }
    used = 2;
    return args[index + 1];
  }
  if (argument.starts_with(name) && argument.size() > name.size() &&
      argument[name.size()] == '=') {
    used = 1;
    return std::string(argument.substr(name.size() + 1));
  }
  return std::nullopt;
}

}  // namespace

std::size_t TakeSettingsOption(std::span<const std::string> args, std::size_t index,
                               SettingsOptions& options) {
  std::size_t used = 0;
  if (args[index] == "--trace") {
    options.trace = true;
    return 1;
  }
  if (auto value = OptionValue(args, index, "--endpoint", used)) {
    options.endpoint = std::move(*value);
  } else if (auto caFile = OptionValue(args, index, "--ca-file", used)) {
    options.caFile = std::move(*caFile);
  } else if (auto config = OptionValue(args, index, "--config", used)) {
    options.configFile = std::move(*config);
  } else if (auto stateDir = OptionValue(args, index, "--state-dir", used)) {
    options.stateDir = std::move(*stateDir);
  }
  return used;
}

}  // namespace smsdesk
