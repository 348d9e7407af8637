#include <string>

#include "SettingsOptions.h"

namespace smsdesk {

std::string SettingsHelp(const Environment& environment) {
  const sms::ServiceSettings built = sms::BuiltInServiceSettings();
  return "Settings (the first source that gives a value wins: option, environment variable,\n"
         "settings file, the built-in value):\n"
         "  --endpoint URL     SMSDESK_ENDPOINT   endpoint, http:// or https://\n"
         "                                        (built in: " + built.endpointUrl + ")\n"
         "  --ca-file FILE     SMSDESK_CA_FILE    trust this PEM CA beside the system's store\n"
         "  --trace            SMSDESK_TRACE=1    write every request and reply to standard\n"
         "                                        error, passwords masked\n"
         "  --config FILE                         read this settings file instead\n"
         "  --state-dir DIR    SMSDESK_STATE_DIR  keep the send journal (sending.sqlite) there\n"
         "                                        (default: " + DefaultStateFolder(environment).string() + ")\n"
         "\n"
         "Settings file: " + DefaultSettingsFile(environment).string() + "\n"
         "  ($XDG_CONFIG_HOME/smsdesk/smsdesk.conf, or ~/.config/smsdesk/smsdesk.conf)\n"
         "  lines \"key = value\"; \"#\" or \";\" starts a comment. Keys:\n"
         "    endpoint, service-namespace, arrays-namespace, ca-file (relative to the file),\n"
         "    connect-timeout-ms (built in: " + std::to_string(built.connectTimeout.count()) +
         "), reply-timeout-ms (built in: " + std::to_string(built.replyTimeout.count()) + "),\n"
         "    user (the account name: the command line's, and the window's first box),\n"
         "    sender (the window's sender number box); the window never writes the file;\n"
         "    state-dir (relative to the file), listing-tolerance-minutes (how far around a\n"
         "    batch's time the check of a lost reply looks in the service's list; built in: 10)\n";
}

}  // namespace smsdesk
