// The texts of smsdesk-cli --help and smsdesk-cli COMMAND --help.
#pragma once

#include <string>

#include "CliArguments.h"
#include "RunSettings.h"

namespace cli {

// Command::None gives the overview of every command.
std::string CliHelp(Command command, const smsdesk::Environment& environment);

}  // namespace cli
