// smsdesk-cli's manual page sections and bash completion, made from the same declarations
// as its parser and help.
#pragma once

#include <string>

namespace cli {

// The template's comment lines "generated: COMMANDS", "generated: OPTIONS" and
// "generated: EXIT STATUS" replaced by those sections in roff.
std::string ManualPage(const std::string& pageTemplate);

// A bash script that completes commands, options and the words of choice options, and
// file names after options that take a file.
std::string BashCompletion();

}  // namespace cli
