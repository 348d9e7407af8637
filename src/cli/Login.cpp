// smsdesk-cli login and logout: the account's password kept in, and taken out of, the
// desktop's keyring, for the commands that run with nobody to type it (campaign run-due).
// login keeps only a password the service takes.
#include <PasswordKeyring.h>

#include "CodeTexts.h"
#include "CommandOutput.h"
#include "Login.h"

namespace cli {

int RunLogin(const CommandRun& run) {
  const Credentials account = run.typedCredentials();
  const sms::Outcome<double> credit = run.service.GetCredit(account.userName, account.password.Text());
  if (!credit) return FailedExchange(run, "login", credit.failure());
  if (const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit.value())) {
    run.err << "smsdesk-cli: the service refused the account (" << *refusal << "); nothing was kept\n";
    return kServiceCode;
  }
  try {
    smsdesk::KeepPassword(run.settings.service.endpointUrl, account.userName, account.password);
  } catch (const smsdesk::KeyringError& error) {
    throw UsageError(std::string(error.what()) + " (the settings file's password-file names a file instead)");
  }
  if (run.arguments.json) {
    PrintJson(run, {{"command", "login"}, {"user", account.userName}, {"kept", true}});
  } else {
    run.err << "smsdesk-cli: the password of " << account.userName
            << " is kept in the desktop's keyring; smsdesk-cli logout takes it out\n";
  }
  return kAccepted;
}

int RunLogout(const CommandRun& run) {
  const std::string userName = run.userName();
  bool removed = false;
  try {
    removed = smsdesk::ForgetPassword(run.settings.service.endpointUrl, userName);
  } catch (const smsdesk::KeyringError& error) {
    throw UsageError(error.what());
  }
  if (run.arguments.json) {
    PrintJson(run, {{"command", "logout"}, {"user", userName}, {"removed", removed}});
  } else {
    run.err << "smsdesk-cli: " << (removed ? "the password of " + userName + " was taken out of the keyring"
                                           : "the keyring kept no password of " + userName)
            << '\n';
  }
  return kAccepted;
}

CommandDeclaration LoginCommand() {
  return {Command::Login, "login", "keep the account's password in the desktop's keyring",
          "Checks the password with the service (it reads the credit) and keeps it in the\n"
          "desktop's keyring (the Secret Service), where every command finds it when no\n"
          "other source gives one.",
          "The password is read as every command reads it, from --password-file,\n"
          "SMSDESK_PASSWORD or the terminal; it never goes to the send journal or a log.",
          {}, [](CLI::App&, CliArguments&) {}};
}

CommandDeclaration LogoutCommand() {
  return {Command::Logout, "logout", "take the account's password out of the keyring",
          "Takes the account's password out of the desktop's keyring.", "", {},
          [](CLI::App&, CliArguments&) {}};
}

}  // namespace cli
