#include <algorithm>
#include <string>

#include "SettingsOptions.h"

namespace smsdesk {

namespace {

std::string Padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size() + 1, width), ' ');
  return text;
}

}  // namespace

std::string SettingsHelp(const Environment& environment) {
  const sms::ServiceSettings built = sms::BuiltInServiceSettings();
  std::string help =
      "Settings (the first source that gives a value wins: option, environment variable,\n"
      "settings file, the built-in value):\n";
  constexpr std::size_t kDescriptionColumn = 40;
  for (const SettingsOptionDeclaration& option : SettingsOptionDeclarations()) {
    std::string line = Padded(
        "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName), 21);
    line = Padded(line + option.variable, kDescriptionColumn);
    std::string description = option.help;
    if (option.defaultNote) description += "\n" + option.defaultNote(environment);
    for (std::size_t start = 0; start <= description.size();) {
      const std::size_t end = std::min(description.find('\n', start), description.size());
      help += line + description.substr(start, end - start) + "\n";
      line = std::string(kDescriptionColumn, ' ');
      start = end + 1;
    }
  }
  const auto defaultFile = DefaultSettingsFile(environment);
  const std::string settingsFile =
      defaultFile ? defaultFile->string()
                  : "none (HOME is not an absolute folder; --config FILE names one)";
  return help +
         "\n"
         "Settings file: " + settingsFile + "\n"
         "  ($XDG_CONFIG_HOME/smsdesk/smsdesk.conf, or ~/.config/smsdesk/smsdesk.conf)\n"
         "  lines \"key = value\"; \"#\" or \";\" starts a comment. Keys:\n"
         "    endpoint, service-namespace, arrays-namespace, ca-file (relative to the file),\n"
         "    connect-timeout-ms (built in: " + std::to_string(built.connectTimeout.count()) +
         "), reply-timeout-ms (built in: " + std::to_string(built.replyTimeout.count()) + "),\n"
         "    keep-alive (on or off; built in: off),\n"
         "    user (the account name: the command line's, and the window's first box),\n"
         "    sender (the window's sender number box); the window never writes the file;\n"
         "    max-parts (the most SMS parts the command line sends one text in; built in: 10),\n"
         "    report-parallel (the batches campaign report asks at once; built in: 1),\n"
         "    state-dir (relative to the file), listing-tolerance-minutes (how far around a\n"
         "    batch's time the check of a lost reply looks in the service's list; built in: 10),\n"
         "    service-time-scale (SMSDESK_SERVICE_TIME_SCALE: how many times faster the service's\n"
         "    clock runs, for a test service; --wait counts its pauses on it),\n"
         "    listing-recheck-ms (how long it waits to look again for a batch the list does\n"
         "    not show yet; built in: 3000),\n"
         "    time-zone (SMSDESK_TIME_ZONE: the zone of campaigns' times and send windows, such as\n"
         "    Asia/Tehran; built in: this machine's), password-file (the password's file, relative\n"
         "    to the file, for a machine without a keyring), opt-out-keywords (the replies, between\n"
         "    commas, that put their sender on the opt-out list; built in: لغو, انصراف, ۱۱, 11, stop;\n"
         "    empty: none), inbox-sync-minutes (how often the window syncs the received messages\n"
         "    while it is open, 0 to 1440; 0: only on request; built in: 2)\n";
}

}  // namespace smsdesk
