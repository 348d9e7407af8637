// history: the send journal's newest batches; --settle asks the service about every batch of
// this account that is still unknown, or sending from a program that died mid-call.
#include "CommandOutput.h"
#include "TextFormats.h"
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendingDesk.h>

namespace cli {

namespace {

using nlohmann::json;
namespace sending = smsdesk::sending;

// Gives null for a missing number, so the key stays in the document and its readers need not test
// for it.
json OptionalNumber(const std::optional<std::int32_t>& value) {
  return value ? json(*value) : json(nullptr);
}

// Carries the texts whole and the recipients themselves, where Row shortens the batch to one line
// and gives just their number.
json BatchDocument(const sending::JournalBatch& batch) {
  return {{"row", batch.row},
          {"state", std::string(sending::StateName(batch.state))},
          {"batchId", OptionalNumber(batch.batchId)},
          {"code", OptionalNumber(batch.code)},
          {"reconciled", batch.reconciled},
          {"detail", batch.detail},
          {"writtenUtc", sending::UtcText(batch.writtenUtc)},
          {"writtenServiceClock", batch.writtenServiceClock},
          {"endpoint", batch.batch.endpoint},
          {"user", batch.batch.userName},
          {"from", batch.batch.sender},
          {"recipients", batch.batch.recipients},
          {"text", batch.batch.text},
          {"flash", batch.batch.flash}};
}

// The most telling value wins: the batch id if there is one, else the service's code, else the
// detail. With id 812 and a code both present, the cell reads "batch 812".
std::string Outcome(const sending::JournalBatch& batch) {
  if (batch.batchId) return "batch " + std::to_string(*batch.batchId);
  if (batch.code) return "code " + std::to_string(*batch.code);
  return OneLine(batch.detail);
}

// The seven cells must stay in the order of the headings in RunHistory. A reconciled batch gets "
// (checked)" after its state.
std::vector<std::string> Row(const sending::JournalBatch& batch) {
  return {std::to_string(batch.row), sending::UtcText(batch.writtenUtc),
          std::string(sending::StateName(batch.state)) + (batch.reconciled ? " (checked)" : ""),
          Outcome(batch), OneLine(batch.batch.sender), std::to_string(batch.batch.recipients.size()),
          OneLine(batch.batch.text)};
}

// Asks the service about open batches and reports each one's state before and after. Credentials
// are asked for here, so plain history runs without a password. The desk gets a pointer to the
// caller's journal, which has to outlive it.
int RunSettle(const CommandRun& run, sending::SendJournal& journal) {
  const Credentials account = run.credentials();
  sending::ReconcileOptions options;
  options.tolerance = run.settings.listingTolerance;
  sending::SendingDesk desk(&journal, run.service,
                            {run.settings.service.endpointUrl, account.userName, account.password}, options);
  const auto settled = desk.SettleOpenBatches();

  bool stillUnknown = false;
  json rows = json::array();
  std::vector<std::vector<std::string>> table;
  for (const sending::SettledRow& row : settled) {
    // row.before holds the batch as it was, so the journal is read again for what settling wrote.
    const auto after = journal.Find(row.before.row);
    const std::string was(sending::StateName(row.before.state));
    // A batch without a finding is listed with the reason it was skipped and does not touch
    // stillUnknown, so it alone does not change the exit status.
    if (!row.finding) {
      rows.push_back({{"row", row.before.row}, {"was", was}, {"skipped", row.skipped}});
      table.push_back({std::to_string(row.before.row), was, "left alone", row.skipped});
      continue;
    }
    // Once one finding is Unknown this stays true, whatever the later rows say; it decides both
    // "complete" and the exit status.
    stillUnknown = stillUnknown || row.finding->state == sending::BatchState::Unknown;
    // If the row can no longer be found, the entry holds just "was".
    json entry = after ? BatchDocument(*after) : json::object();
    entry["was"] = was;
    rows.push_back(entry);
    table.push_back({std::to_string(row.before.row), was,
                     std::string(sending::StateName(row.finding->state)),
                     row.finding->batchId ? "batch " + std::to_string(*row.finding->batchId)
                                          : OneLine(row.finding->detail)});
  }
  if (run.arguments.json) {
    // Each pass above adds to both rows and table, so an empty table below means that there was
    // nothing to settle.
    PrintJson(run, {{"command", "history"}, {"settle", true}, {"complete", !stillUnknown},
                    {"batches", rows}});
  } else if (table.empty()) {
    run.out << "no batch is unknown\n";
  } else {
    HumanPrinter(run).Table({"row", "was", "now", "outcome"}, table);
  }
  return stillUnknown ? kMaybeActed : kAccepted;
}

}  // namespace

// With --settle the count plays no part: the run goes to RunSettle before the newest batches are
// read.
int RunHistory(const CommandRun& run) {
  sending::SendJournal journal = sending::SendJournal::Open(run.settings.stateFolder);
  if (run.arguments.settle) return RunSettle(run, journal);
  // The cast needs a count that is not negative; a negative one would turn into a huge size.
  const auto batches = journal.Newest(static_cast<std::size_t>(run.arguments.count));
  if (run.arguments.json) {
    json documents = json::array();
    for (const auto& batch : batches) documents.push_back(BatchDocument(batch));
    PrintJson(run, {{"command", "history"}, {"journal", journal.File().string()},
                    {"batches", documents}});
  } else if (batches.empty()) {
    run.out << "no batches in " << journal.File().string() << '\n';
  } else {
    std::vector<std::vector<std::string>> rows;
    for (const auto& batch : batches) rows.push_back(Row(batch));
    HumanPrinter(run).Table({"row", "written (UTC)", "state", "outcome", "from", "to", "text"}, rows);
  }
  return kAccepted;
}

}  // namespace cli
