// send: every batch through the send journal, and a lost reply settled by the service's list
// of sent messages before the program says how it ended. Nothing is ever sent twice here.
#include <optional>

#include "CodeTexts.h"
#include "CommandOutput.h"
#include "MessageParts.h"
#include "Recipients.h"
#include <smsdesk/RepeatedBatch.h>
#include <smsdesk/SendingDesk.h>

namespace cli {

namespace {

using nlohmann::json;
namespace sending = smsdesk::sending;

// The journal, or none with --no-journal; a journal that cannot be used stops the send.
std::optional<sending::SendJournal> JournalFor(const CommandRun& run) {
  if (run.arguments.noJournal) return std::nullopt;
  return sending::SendJournal::Open(run.settings.stateFolder);
}

sending::ReconcileOptions CheckOptions(const CommandRun& run) {
  sending::ReconcileOptions options;
  options.tolerance = run.settings.listingTolerance;
  return options;
}

struct Printed {
  const CliArguments& a;
  const RecipientSelection& recipients;
  const sms::MessageParts& parts;
};

int PrintAnswer(const CommandRun& run, const Printed& batch, std::int32_t code,
                std::int32_t batchId, bool reconciled) {
  const bool accepted = code == 0;
  if (accepted) run.lostOutputNote = "the batch was accepted, batch id " + std::to_string(batchId);
  const std::string meaning(sms::SendResultText(code));
  if (batch.a.json) {
    json document{{"command", "send"}, {"accepted", accepted}, {"code", code},
                  {"meaning", meaning}, {"batchId", accepted ? json(batchId) : json(nullptr)},
                  {"from", *batch.a.from}, {"flash", batch.a.flash},
                  {"recipients", batch.recipients.numbers}, {"parts", batch.parts.parts}};
    if (reconciled) document["reconciled"] = true;
    PrintJson(run, document);
    return StatusFor(accepted);
  }
  Printer printer = HumanPrinter(run);
  std::vector<std::pair<std::string, std::string>> fields{
      {"code", printer.CodeValue(code, meaning, accepted)}};
  if (accepted) {
    fields.insert(fields.end(), {{"batch id", std::to_string(batchId)},
                                 {"recipients", std::to_string(batch.recipients.numbers.size())},
                                 {"parts", std::to_string(batch.parts.parts)}});
    if (reconciled) fields.emplace_back("reconciled", "yes: its answer was lost or unreadable, the service lists the batch");
  }
  printer.Fields(fields);
  return StatusFor(accepted);
}

// The service's answer did not come: what the service's list says decides the status.
int PrintChecked(const CommandRun& run, const Printed& batch, const sending::SendOutcome& outcome) {
  const sms::Failure& failure = *outcome.failure;
  if (outcome.verdict == sending::Verdict::Accepted) {
    run.err << "smsdesk-cli: the service's answer did not come (" << failure.detail
            << "), but the service lists the batch: it was sent\n";
    return PrintAnswer(run, batch, 0, *outcome.batchId, true);
  }
  const bool notSent = outcome.verdict == sending::Verdict::NotSent;
  // Once the list shows the batch was not sent, the warning that it may have been is spent.
  std::string detail = failure.detail;
  const std::string warning = std::string("; ") + sms::kBatchMayHaveBeenAccepted;
  if (notSent && detail.ends_with(warning)) detail.resize(detail.size() - warning.size());
  run.err << "smsdesk-cli: the exchange with the service failed: " << detail << '\n';
  if (notSent) {
    run.err << "smsdesk-cli: the service does not list the batch: it was not sent, and sending "
               "it again is safe\n";
  } else {
    run.err << "smsdesk-cli: whether the batch was sent is still unknown"
            << (outcome.detail.empty() ? "" : " (" + outcome.detail + ")")
            << "; do not send it again before smsdesk-cli history --settle says it was not sent"
            << " (journal row " << outcome.row << ")\n";
  }
  if (batch.a.json) {
    sms::Failure told = failure;
    told.detail = detail;
    told.requestSentInFull = !notSent;
    PrintJson(run, {{"command", "send"},
                    {"accepted", false},
                    {"reconciled", notSent},
                    {"journalRow", outcome.row},
                    {"error", ErrorDocument(told)}});
  }
  return notSent ? kExchangeFailed : kMaybeActed;
}

// An identical batch is still open: sending it again might send it twice.
int PrintHeld(const CommandRun& run, const sending::JournalBatch& open) {
  run.err << "smsdesk-cli: the same batch is still " << sending::StateName(open.state)
          << " in the send journal (journal row " << open.row
          << "): it may have been sent; nothing was sent now. smsdesk-cli history --settle asks the "
             "service about it, and --force sends it again all the same\n";
  if (run.arguments.json) {
    PrintJson(run, {{"command", "send"},
                    {"accepted", false},
                    {"held", true},
                    {"journalRow", open.row},
                    {"journalState", std::string(sending::StateName(open.state))}});
  }
  return kMaybeActed;
}

}  // namespace

int RunSend(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const std::string text = MessageText(run);
  const RecipientSelection recipients = SelectRecipients(a, run.in);
  if (recipients.duplicates > 0) {
    run.err << "smsdesk-cli: " << recipients.duplicates
            << (recipients.duplicates == 1 ? " number was" : " numbers were")
            << " given more than once and " << (recipients.duplicates == 1 ? "is" : "are")
            << " sent once\n";
  }
  const sms::MessageParts parts = sms::CountMessageParts(text);
  // What one send may cost is bounded before the password is even asked for.
  if (parts.parts > static_cast<std::size_t>(run.partLimit)) {
    throw UsageError("the text takes " + std::to_string(parts.parts) + " SMS parts, more than the " +
                     std::to_string(run.partLimit) + " a send may take; nothing was sent (--max-parts N, "
                     "or max-parts in the settings file, raises the limit)");
  }
  std::optional<sending::SendJournal> journal = JournalFor(run);
  const Credentials account = run.credentials();
  const Printed batch{a, recipients, parts};

  sending::SendingDesk desk(journal ? &*journal : nullptr, run.service,
                            {run.settings.service.endpointUrl, account.userName, account.password},
                            CheckOptions(run));
  const sending::OneBatch asked{*a.from, recipients.numbers, text, a.flash};
  if (journal) {
    // A script may mean to send it again: a warning, not a question.
    if (const auto earlier = desk.AcceptedRepeatOf(asked)) {
      run.err << "smsdesk-cli: warning: the service accepted the same batch less than "
              << sending::kRepeatWindow.count() << " minutes ago (batch id " << earlier->batchId.value_or(0)
              << ", journal row " << earlier->row << "); sending it again\n";
    }
  }
  sending::SendOutcome sent = desk.Send(asked, {a.force});
  if (sent.verdict == sending::Verdict::Held) return PrintHeld(run, *sent.heldBy);
  if (sent.journalFailure) {
    run.err << "smsdesk-cli: " << JournalFailureLine(*sent.journalFailure) << '\n';
    sent.row = 0;  // its outcome is told here; the row is settled later
  }
  if (sent.code) return PrintAnswer(run, batch, *sent.code, sent.batchId.value_or(0), false);
  if (!sent.failure) {
    // The service answered with what cannot be its answer; the journal says why.
    sent.failure = sms::Failure{sms::FailureKind::NotServiceReply, sent.detail, true};
  }
  if (sent.row == 0 || sent.verdict == sending::Verdict::NotSent) return FailedExchange(run, "send", *sent.failure);
  sent = desk.SettleLost(std::move(sent));
  return PrintChecked(run, batch, sent);
}

}  // namespace cli
