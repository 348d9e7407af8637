// The six commands. Each reads what it needs, asks the service (parts asks nothing),
// prints its result as text or JSON and gives the program's exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <istream>
#include <ostream>

#include "CliArguments.h"
#include "Credentials.h"
#include "RunSettings.h"
#include <smsdesk/Client.h>

namespace cli {

enum ExitStatus : int {
  kAccepted = 0,        // the service accepted, or a credit or a count was read
  kServiceCode = 1,     // the service answered with another code
  kUsage = 2,           // the command line or its input cannot be used
  kExchangeFailed = 3,  // the request never went out in full, so it surely did not act
  kMaybeActed = 4,      // it went out in full, and no reply of the service's came: it may have acted
  kOutputLost = 5,      // the result could not be written to standard output
  kStillPending = 6,    // --wait ran out of time with some delivery states not final yet
  kJournalFailed = 7,   // the send journal could not be read or written
  kInterrupted = 130,   // campaign run stopped by Ctrl+C (128 + SIGINT, as a shell reports it)
};

struct CommandRun {
  const CliArguments& arguments;
  const smsdesk::RunSettings& settings;
  // Asked only once the command's own input has been read and checked.
  std::function<Credentials()> credentials;
  // The same, but never from the desktop's keyring: what login is to keep there.
  std::function<Credentials()> typedCredentials;
  const sms::Client& service;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool colour;
  // What standard error must say if the output is lost: a send's batch id, for one.
  std::string& lostOutputNote;
  double serviceTimeScale = 1.0;  // how much faster the service's clock runs than ours
  bool progress = false;          // standard error is a terminal: long commands show how they go there
  std::int32_t partLimit = 10;    // the most SMS parts a send's text may take
  // The account's user name without its password (what is kept per account).
  std::function<std::string()> userName = {};
  // A yes-or-no question on the terminal; no answer when there is none to ask on.
  std::function<std::optional<bool>(const std::string& question)> ask = {};
};

int RunCommand(const CommandRun& run);

// The message text of --text or --text-file; throws UsageError when it is not UTF-8 or blank.
std::string MessageText(const CommandRun& run);

}  // namespace cli
