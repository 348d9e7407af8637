// One run of smsdesk-cli, from its arguments to its exit status.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "RunSettings.h"
#include "TerminalPrompt.h"

namespace cli {

struct CliStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;  // colour only then
  // Why out failed, once it has; may be empty.
  std::function<std::string()> outFailureReason = {};
  bool errIsTerminal = false;  // progress only then
  // Asks before a costly step (campaign run); empty when standard input or standard error is
  // not a terminal.
  Question ask = {};
};

// Flushes out before it returns: a result that could not be written is exit status 5.
int RunCli(std::span<const std::string> args, const CliStreams& streams,
           const smsdesk::Environment& environment, const PasswordPrompt& prompt);

}  // namespace cli
