/*
 * Settles the account a command runs as. ReadCredentials takes the user name first, because the
 * keyring lookup and the terminal prompt both use it, and then the password from the first source
 * that offers one. The sources are tried in a fixed order, and a value that was found but proves
 * blank is refused rather than passed over for the next source. Password files and standard input
 * give their first line, without its line end. A missing or blank value, or a source that cannot
 * be read, ends in UsageError.
 */
#include "Credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <PasswordKeyring.h>

#include "ArgumentText.h"

namespace cli {

namespace {

// Blank as the service layer counts it: nothing above the space character.
bool IsBlank(const std::string& text) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there, and a
  // Persian name would count as blank. An empty text is blank too.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

// Read with plain system calls into buffers that are wiped: a stream's own buffer would
// keep a copy of the password after it is closed.
sms::SecretText FirstLineOfFile(const std::string& file) {
  // O_CLOEXEC keeps the descriptor from passing to a program that this process starts.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError("cannot read the password file " + file);
  sms::SecretText line;
  char block[512];
  bool failed = false;
  // Goes on until a newline, the end of the file or an error. A longer line builds up over several
  // blocks: 700 bytes arrive as 512 and then 188 when the reads fill the block.
  for (bool lineEnded = false; !lineEnded;) {
    const ssize_t got = read(fd, block, sizeof block);
    // A signal interrupted the call before it read anything; lineEnded is still false, so the loop
    // reads again.
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file, not a failure: a last line without a newline counts as it
    // stands.
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    // This view hides the system call of the same name until the end of the pass, so a further
    // read call cannot go below it.
    const std::string_view read(block, static_cast<std::size_t>(got));
    const std::size_t end = read.find('\n');
    lineEnded = end != std::string_view::npos;
    // Without a newline, end is npos and the whole block is taken; "abc\nrest" has end 3 and adds
    // just "abc".
    line.Append(read.substr(0, end));
  }
  // Wiping and closing come before the throw, so a failed read does both as well.
  sms::WipeBytes(block, sizeof block);
  close(fd);
  if (failed) throw UsageError("cannot read the password file " + file);
  return line;
}

sms::SecretText FirstLineOfStandardInput(std::istream& standardInput) {
  sms::SecretText line;
  // Taken one character at a time so that reading stops right after the newline and later lines
  // stay in the stream.
  for (char c = 0; standardInput.get(c) && c != '\n';) line.Append(c);
  // Only a broken stream is an error. Input that ends early gives what came, perhaps nothing, and
  // ReadCredentials then refuses a blank password.
  if (standardInput.bad()) throw UsageError("cannot read the password from standard input");
  return line;
}

sms::SecretText FirstLineOf(const std::string& file, std::istream& standardInput) {
  sms::SecretText line = file == "-" ? FirstLineOfStandardInput(standardInput) : FirstLineOfFile(file);
  // A file with CR LF line ends leaves the CR behind: "abc\r" becomes "abc". One is removed at
  // most, and the test for empty has to come before back().
  if (!line.Empty() && line.Text().back() == '\r') line.PopBack();
  return line;
}

std::string UserName(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                     const smsdesk::Environment& environment) {
  if (arguments.user) return *arguments.user;
  // An empty variable counts as unset and the settings file is used, while an empty --user is
  // returned above and refused by ReadUserName.
  if (auto user = environment("SMSDESK_USER"); user && !user->empty()) return *user;
  return settings.user;
}

sms::SecretText Password(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                         const std::string& userName, const smsdesk::Environment& environment,
                         const PasswordPrompt& prompt, std::istream& standardInput, bool fromKeyring) {
  if (arguments.passwordFile) return FirstLineOf(*arguments.passwordFile, standardInput);
  // Unlike the user name, an empty value here is taken, so it ends as a blank password instead of
  // leading on to the settings file or keyring.
  if (auto password = environment("SMSDESK_PASSWORD")) return sms::SecretText(std::move(*password));
  if (settings.passwordFile) return FirstLineOf(settings.passwordFile->string(), standardInput);
  if (fromKeyring) {
    if (auto kept = smsdesk::KeptPassword(settings.service.endpointUrl, userName)) return std::move(*kept);
  }
  // A prompt that gives nothing falls through to the error, which names the other ways to supply a
  // password.
  if (auto typed = prompt("Password for " + userName + ": ")) return std::move(*typed);
  throw UsageError(
      "no password: set SMSDESK_PASSWORD, use --password-file FILE, keep it in the desktop's keyring "
      "with smsdesk-cli login, or run on a terminal to type it");
}

}  // namespace

std::string ReadUserName(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                         const smsdesk::Environment& environment) {
  std::string userName = UserName(arguments, settings, environment);
  if (IsBlank(userName)) {
    throw UsageError(
        "no user name: use --user NAME, set SMSDESK_USER, or put user = NAME in the settings "
        "file");
  }
  CheckSendableText(userName, "the user name");
  return userName;
}

Credentials ReadCredentials(const CliArguments& arguments, const smsdesk::RunSettings& settings,
                            const smsdesk::Environment& environment, const PasswordPrompt& prompt,
                            std::istream& standardInput, bool fromKeyring) {
  Credentials credentials;
  credentials.userName = ReadUserName(arguments, settings, environment);
  // Needs credentials.userName filled in already, for the keyring lookup and the prompt's wording.
  credentials.password =
      Password(arguments, settings, credentials.userName, environment, prompt, standardInput, fromKeyring);
  if (arguments.passwordFile && *arguments.passwordFile != "-") {
    // Read, it still works; but a password that others can read is no longer only the user's.
    struct stat file {};
    // Group or other read permission is enough: mode 640 warns, 600 does not. If stat fails there
    // is no warning, and the command goes on with the password it has read.
    if (stat(arguments.passwordFile->c_str(), &file) == 0 && (file.st_mode & (S_IRGRP | S_IROTH)) != 0) {
      credentials.warning = "warning: the password file " + *arguments.passwordFile +
                            " can be read by other users of this machine (chmod 600 " + *arguments.passwordFile +
                            " keeps it yours)";
    }
  }
  CheckSendableText(credentials.password.Text(), "the password", true);
  if (IsBlank(credentials.password.Text())) {
    throw UsageError("the password is empty");
  }
  return credentials;
}

}  // namespace cli
