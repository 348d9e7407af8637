/*
 * Turns results and failures into what a command prints and the exit status it returns. JSON
 * documents go to the run's out stream and error lines to its err stream, so output read by a
 * program is not mixed with messages.
 */
#include "CommandOutput.h"

namespace cli {

using nlohmann::json;

void PrintJson(const CommandRun& run, const json& document) {
  // Indents by two and leaves UTF-8 text unescaped. With the replace handler a byte that is not
  // valid UTF-8 becomes U+FFFD, where the default handler would throw.
  run.out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

Printer HumanPrinter(const CommandRun& run) { return Printer(run.out, run.colour); }

int StatusFor(bool accepted) { return accepted ? kAccepted : kServiceCode; }

json ErrorDocument(const sms::Failure& failure) {
  return {{"kind", std::string(sms::FailureKindName(failure.kind))},
          {"detail", failure.detail},
          {"maybeSent", failure.requestSentInFull}};
}

int FailedExchange(const CommandRun& run, const char* command, const sms::Failure& failure) {
  run.err << "smsdesk-cli: the exchange with the service failed: " << failure.detail << '\n';
  if (run.arguments.json) {
    PrintJson(run, {{"command", command}, {"accepted", false}, {"error", ErrorDocument(failure)}});
  }
  // The two statuses let a script tell whether trying again could repeat the action: once the
  // request went out in full, the service may have acted on it.
  return failure.requestSentInFull ? kMaybeActed : kExchangeFailed;
}

std::string JournalFailureLine(const smsdesk::sending::JournalError& error) {
  std::string line = error.what();
  const auto& sent = error.SentBefore();
  // A missing count is treated like zero batches.
  if (!sent || sent->batchesSent == 0) return line + "; nothing was sent";
  const auto batches = [](std::size_t count) {
    return std::to_string(count) + (count == 1 ? " batch" : " batches");
  };
  line += "; " + batches(sent->batchesSent) + (sent->batchesSent == 1 ? " was" : " were") +
          " sent before it and the journal holds the outcome of " + std::to_string(sent->batchesRecorded);
  // With 3 sent and 2 recorded, the line says 3 batches were sent, gives 2 outcomes and adds this
  // hint; with equal counts it stops before it.
  if (sent->batchesRecorded < sent->batchesSent) {
    line += "; the rest are recorded as sending, for smsdesk-cli history --settle to decide once it can be used";
  }
  return line;
}

}  // namespace cli
