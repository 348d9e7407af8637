#include "Credentials.h"

#include <fstream>

#include "ArgumentText.h"

namespace cli {

namespace {

// Blank as the service layer counts it: nothing above the space character.
bool IsBlank(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

std::string FirstLineOf(const std::string& file, std::istream& standardInput) {
  std::ifstream opened;
  if (file != "-") opened.open(file, std::ios::binary);
  std::istream& stream = file == "-" ? standardInput : opened;
  std::string line;
  if ((file != "-" && !opened.is_open()) || (!std::getline(stream, line) && !stream.eof())) {
    throw UsageError(file == "-" ? std::string("cannot read the password from standard input")
                                 : "cannot read the password file " + file);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string UserName(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                     const smsdesk::Environment& environment) {
  if (arguments.user) return *arguments.user;
  if (auto user = environment("SMSDESK_USER"); user && !user->empty()) return *user;
  return settings.user;
}

std::string Password(const CliArguments& arguments, const std::string& userName,
                     const smsdesk::Environment& environment, const PasswordPrompt& prompt,
                     std::istream& standardInput) {
  if (arguments.passwordFile) return FirstLineOf(*arguments.passwordFile, standardInput);
  if (auto password = environment("SMSDESK_PASSWORD")) return *password;
  if (auto typed = prompt("Password for " + userName + ": ")) return *typed;
  throw UsageError(
      "no password: set SMSDESK_PASSWORD, use --password-file FILE, or run on a terminal to "
      "type it");
}

}  // namespace

Credentials ReadCredentials(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                            const smsdesk::Environment& environment, const PasswordPrompt& prompt,
                            std::istream& standardInput) {
  Credentials credentials;
  credentials.userName = UserName(arguments, settings, environment);
  if (IsBlank(credentials.userName)) {
    throw UsageError(
        "no user name: use --user NAME, set SMSDESK_USER, or put user = NAME in the settings "
        "file");
  }
  CheckSendableText(credentials.userName, "the user name");
  credentials.password = Password(arguments, credentials.userName, environment, prompt, standardInput);
  CheckSendableText(credentials.password, "the password", true);
  if (IsBlank(credentials.password)) {
    throw UsageError("the password is empty");
  }
  return credentials;
}

}  // namespace cli
