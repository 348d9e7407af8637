// The account a command runs as: the user name from --user, SMSDESK_USER or the settings
// file; the password from --password-file, SMSDESK_PASSWORD, the settings file's
// password-file, the desktop's keyring (smsdesk-cli login) or the terminal, never argv.
#pragma once

#include <istream>
#include <string>

#include <smsdesk/SecretText.h>

#include "CliArguments.h"
#include "RunSettings.h"
#include "TerminalPrompt.h"

namespace cli {

// The password is wiped when the command's credentials end.
struct Credentials {
  std::string userName;
  sms::SecretText password;
  std::string warning;  // for standard error: a password file other users can read
};

// The user name alone, for what is kept per account without asking for the password; throws
// UsageError when it is missing or blank.
std::string ReadUserName(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                         const smsdesk::Environment& environment);

// Throws UsageError when either is missing or blank. "--password-file -" reads the first
// line of standardInput. fromKeyring false: the keyring is not asked (login, which is to fill it).
Credentials ReadCredentials(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                            const smsdesk::Environment& environment, const PasswordPrompt& prompt,
                            std::istream& standardInput, bool fromKeyring = true);

}  // namespace cli
