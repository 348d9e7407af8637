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
  // The character after the name must be "=", so "--configure" is not taken for "--config".
  // "--config=" gives an empty value rather than an error.
  if (argument.starts_with(name) && argument.size() > name.size() &&
      argument[name.size()] == '=') {
    used = 1;
    return std::string(argument.substr(name.size() + 1));
  }
  return std::nullopt;
}

}  // namespace

const std::vector<SettingsOptionDeclaration>& SettingsOptionDeclarations() {
  static const std::vector<SettingsOptionDeclaration> declarations{
      {"--endpoint", "URL", "SMSDESK_ENDPOINT", "endpoint, http:// or https://",
       [](SettingsOptions& o, const std::string& v) { o.endpoint = v; },
       [](const Environment&) {
         return "(built in: " + sms::BuiltInServiceSettings().endpointUrl + ")";
       }},
      {"--ca-file", "FILE", "SMSDESK_CA_FILE", "trust this PEM CA beside the system's store",
       [](SettingsOptions& o, const std::string& v) { o.caFile = v; }},
      {"--trace", "", "SMSDESK_TRACE=1",
       "write every request and reply to standard\nerror, passwords masked",
       [](SettingsOptions& o, const std::string&) { o.trace = true; }},
      {"--keep-alive", "", "",
       "HTTP/1.1, each connection kept for the\nnext call (settings file: keep-alive = on)",
       [](SettingsOptions& o, const std::string&) { o.keepAlive = true; }},
      {"--config", "FILE", "", "read this settings file instead",
       [](SettingsOptions& o, const std::string& v) { o.configFile = v; }},
      {"--state-dir", "DIR", "SMSDESK_STATE_DIR", "keep the send journal (sending.sqlite) there",
       [](SettingsOptions& o, const std::string& v) { o.stateDir = v; },
       [](const Environment& environment) {
         return "(default: " + DefaultStateFolder(environment).string() + ")";
       }},
  };
  return declarations;
}

std::size_t TakeSettingsOption(std::span<const std::string> args, std::size_t index,
                               SettingsOptions& options) {
  for (const SettingsOptionDeclaration& option : SettingsOptionDeclarations()) {
    if (option.valueName.empty()) {
      if (args[index] != option.name) continue;
      option.store(options, {});
      return 1;
    }
    std::size_t used = 0;
    if (auto value = OptionValue(args, index, option.name, used)) {
      option.store(options, *value);
      return used;
    }
  }
  return 0;
}

}  // namespace smsdesk
