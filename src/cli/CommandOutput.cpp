#include "CommandOutput.h"

namespace cli {

using nlohmann::json;

void PrintJson(const CommandRun& run, const json& document) {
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
  return failure.requestSentInFull ? kMaybeActed : kExchangeFailed;
}

}  // namespace cli
