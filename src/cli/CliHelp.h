// The texts of smsdesk-cli --help and smsdesk-cli COMMAND --help.
#pragma once

#include <string>

#include "CliArguments.h"
#include "RunSettings.h"

namespace cli {

// Command::None gives the overview of every command; a command with actions lists them, and
// an action gives its own options.
std::string CliHelp(Command command, const std::string& action, const smsdesk::Environment& environment);

}  // namespace cli
