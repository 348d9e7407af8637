// Asking for a password on the terminal, with echo off.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <smsdesk/SecretText.h>

namespace cli {

// The typed line; an empty optional when there is no terminal to ask on.
// Throws UsageError when the typing is cancelled (Ctrl+C, or Ctrl+D on an empty line).
using PasswordPrompt = std::function<std::optional<sms::SecretText>(const std::string& question)>;

// Asks on /dev/tty, whatever standard input and output are.
std::optional<sms::SecretText> AskOnTerminal(const std::string& question);

// A yes-or-no question: the answer, or an empty optional when there is no terminal to ask on.
using Question = std::function<std::optional<bool>(const std::string& question)>;

// Asks on /dev/tty, with echo on; a blank answer is no, as is Ctrl+D. For a program whose
// standard input and standard error are terminals.
std::optional<bool> AskYesOrNo(const std::string& question);

}  // namespace cli
