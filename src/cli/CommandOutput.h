// What the commands share in printing their results, and the commands kept in files of
// their own.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include <smsdesk/SendJournal.h>

#include "Commands.h"
#include "Printer.h"

namespace cli {

void PrintJson(const CommandRun& run, const nlohmann::json& document);
Printer HumanPrinter(const CommandRun& run);
int StatusFor(bool accepted);

// The error object of a JSON document: kind, detail and whether the request may have acted.
nlohmann::json ErrorDocument(const sms::Failure& failure);

// The reason on standard error, an error document with --json, and the status that tells a
// request that surely did not act from one that may have.
int FailedExchange(const CommandRun& run, const char* command, const sms::Failure& failure);

// What a journal failure stopped, in one line: the file, why, and what had been sent before it.
std::string JournalFailureLine(const smsdesk::sending::JournalError& error);

// The message text of send and parts, checked; throws UsageError.
std::string MessageText(const CommandRun& run);

int RunSend(const CommandRun& run);
int RunHistory(const CommandRun& run);

}  // namespace cli
