#include "CampaignCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "ArgumentText.h"
#include "CampaignReportCommands.h"
#include "CodeTexts.h"
#include "InputText.h"
#include "InterruptWatch.h"
#include "Printer.h"
#include "RecipientList.h"
#include "Recipients.h"
#include "TextFormats.h"
#include "smsdesk/CampaignCounts.h"
#include "smsdesk/CampaignFields.h"
#include "smsdesk/CampaignRun.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

constexpr std::size_t kMostRowsShown = 10;
constexpr std::size_t kTextsShown = 3;

void PrintJson(const CommandRun& run, const json& document) {
  run.out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

json SummaryJson(const CampaignRecord& campaign, const CampaignCounts& counts) {
  return {{"name", campaign.name},       {"from", campaign.sender},         {"recipients", counts.recipients},
          {"batches", counts.batches},   {"sent", counts.sent},             {"refused", counts.refused},
          {"pending", counts.pending},   {"unknown", counts.unknown},       {"optedOut", campaign.optedOut},
          {"invalid", campaign.invalid}, {"duplicates", campaign.duplicates}};
}

json BatchListJson(const std::vector<CampaignBatch>& batches) {
  json list = json::array();
  for (const CampaignBatch& batch : batches) {
    list.push_back({{"index", batch.index},
                    {"batchId", batch.batchId ? json(*batch.batchId) : json(nullptr)},
                    {"state", std::string(CampaignBatchStateName(batch.state))},
                    {"code", batch.code ? json(*batch.code) : json(nullptr)},
                    {"recipients", batch.recipients.size()}});
  }
  return list;
}

std::vector<std::pair<std::string, std::string>> SummaryFields(const CampaignRecord& campaign,
                                                               const CampaignCounts& counts) {
  return {{"campaign", campaign.name},
          {"from", campaign.sender},
          {"recipients", std::to_string(counts.recipients) + " in " + std::to_string(counts.batches) + " batches"},
          {"sent", std::to_string(counts.sent)},
          {"refused", std::to_string(counts.refused)},
          {"pending", std::to_string(counts.pending)},
          {"unknown", std::to_string(counts.unknown)},
          {"left out", std::to_string(campaign.optedOut) + " opted out, " + std::to_string(campaign.invalid) +
                           " invalid, " + std::to_string(campaign.duplicates) + " duplicates"}};
}

SendJournal OpenJournal(const CommandRun& run) { return SendJournal::Open(run.settings.stateFolder); }

CampaignRecord FindCampaign(CampaignStore& store, const std::string& name) {
  std::optional<CampaignRecord> campaign = store.Find(name);
  if (!campaign) throw UsageError("there is no campaign named \"" + name + "\" (smsdesk-cli campaign list shows them)");
  return *campaign;
}

RecipientTable ReadList(const CommandRun& run, std::string& source) {
  const CampaignArguments& c = run.arguments.campaign;
  const std::optional<std::string>& toFile = run.arguments.toFile;
  try {
    if (c.csv) {
      source = *c.csv;
      return ReadListFile(*c.csv, ListFormat::Csv);
    }
    if (c.xlsx) {
      source = *c.xlsx;
      return ReadListFile(*c.xlsx, ListFormat::Xlsx, c.sheet);
    }
    source = *toFile;
    if (*toFile == "-") return ReadTextList(ReadInputText("-", run.in), "standard input");
    return ReadListFile(*toFile, ListFormat::PlainText);
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  }
}

std::set<std::string> OptOuts(const CommandRun& run, CampaignStore& store) {
  std::set<std::string> numbers;
  for (const std::string& number : store.OptOuts()) numbers.insert(number);
  if (const auto& file = run.arguments.campaign.optOutFile) {
    try {
      numbers.merge(NumbersOf(ReadListFile(*file, ListFormat::PlainText)));
    } catch (const ListFileError& error) {
      throw UsageError(error.what());
    }
  }
  return numbers;
}

// The credit and what it says beside the plan's cost; the reason instead when it could
// not be read.
struct CreditRead {
  std::optional<double> credit;
  std::optional<int> code;  // -1 wrong credentials, -2 inactive user
  std::string failure;
};

CreditRead ReadCredit(const CommandRun& run, const Credentials& account) {
  const sms::Outcome<double> read = run.service.GetCredit(account.userName, account.password.Text());
  if (!read) return {std::nullopt, std::nullopt, read.failure().detail};
  if (read.value() == -1 || read.value() == -2) return {std::nullopt, static_cast<int>(read.value()), ""};
  return {read.value(), std::nullopt, ""};
}

// The name the action needs.
const std::string& NameOf(const CommandRun& run, const char* action) {
  const std::optional<std::string>& name = run.arguments.campaign.name;
  if (!name || name->find_first_not_of(" \t") == std::string::npos) {
    throw UsageError(std::string("campaign ") + action + " needs the campaign's NAME");
  }
  return *name;
}

void CheckNewNeeds(const CliArguments& a) {
  if (!a.from) throw UsageError("campaign new needs the sender line: --from NUMBER");
  const int lists = a.toFile.has_value() + a.campaign.csv.has_value() + a.campaign.xlsx.has_value();
  if (lists != 1) {
    throw UsageError(std::string(lists == 0 ? "campaign new needs a list: one of " : "give only one of ") +
                     "--to-file FILE|-, --csv FILE and --xlsx FILE");
  }
  if (a.text.has_value() == a.textFile.has_value()) {
    throw UsageError(std::string(a.text ? "give only one of " : "campaign new needs the text: one of ") +
                     "--text TEXT and --text-file FILE|-");
  }
  if (a.campaign.sheet && !a.campaign.xlsx) throw UsageError("--sheet is for a list given with --xlsx");
}

// What the plan would send, checked before anything is stored: merge fields can bring a
// list's control characters into a text, --allow-any-number its cells into the numbers, and
// a long field can take a text past the parts one send may cost.
void CheckPlanSendable(const CampaignPlan& plan, const std::string& source, bool anyNumber,
                       std::int32_t partLimit) {
  const std::string list = source == "-" ? "standard input" : Escaped(source);
  for (const LeftOutRow& row : plan.invalid) {
    if (anyNumber) {
      CheckSendableText(row.number, list + ": row " + std::to_string(row.row) + " (" + Escaped(row.number) + ")");
    }
  }
  for (const PlannedBatch& batch : plan.batches) {
    const std::string recipient = "the text to " + batch.recipients.front();
    CheckSendableText(batch.text, recipient);
    if (batch.parts > static_cast<std::size_t>(partLimit)) {
      throw UsageError(recipient + " takes " + std::to_string(batch.parts) + " SMS parts, more than the " +
                       std::to_string(partLimit) + " a send may take; nothing was stored (--max-parts N, "
                       "or max-parts in the settings file, raises the limit)");
    }
  }
}

int RunNew(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const CampaignArguments& c = a.campaign;
  const std::string& name = NameOf(run, "new");
  if (c.fromReport) {
    SendJournal journal = OpenJournal(run);
    CampaignStore store(journal);
    if (store.Find(name)) throw UsageError("there is a campaign named \"" + name + "\" already");
    return RunCampaignFromReport(run, journal, name, FindCampaign(store, *c.fromReport));
  }
  CheckNewNeeds(a);
  const std::string text = MessageText(run);
  std::string source;
  const RecipientTable table = ReadList(run, source);

  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  if (store.Find(name)) throw UsageError("there is a campaign named \"" + name + "\" already");
  PlanOptions options;
  options.text = text;
  options.column = c.column;
  options.allowAnyNumber = a.allowAnyNumber;
  options.optOut = OptOuts(run, store);
  CampaignPlan plan;
  try {
    plan = MakePlan(table, source, options);
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  }
  if (plan.recipients == 0) throw UsageError(source + ": no recipient is left to send to");
  CheckPlanSendable(plan, source, a.allowAnyNumber, run.partLimit);

  const Credentials account = run.credentials();
  const CreditRead credit = ReadCredit(run, account);
  if (credit.code) {
    const std::string meaning(*credit.code == -1 ? sms::WrongCredentialsText() : sms::InactiveUserText());
    run.err << "smsdesk-cli: the credit cannot be read: " << *credit.code << " " << meaning << '\n';
    return kServiceCode;
  }
  const std::size_t parts = plan.Parts();

  std::optional<CampaignRecord> created;
  if (!c.dryRun) {
    created = store.Create({name, run.settings.service.endpointUrl, account.userName, *a.from, a.flash, source},
                           plan);
    StoreCampaignFields(journal, created->id, FieldsOfPlan(table, c.column, source, plan));
    run.lostOutputNote = "campaign " + name + " was stored (campaign status " + name + " shows it)";
  }
  std::vector<std::string> texts;
  for (const PlannedBatch& batch : plan.batches) {
    if (texts.size() < kTextsShown && (texts.empty() || texts.back() != batch.text)) texts.push_back(batch.text);
  }

  if (a.json) {
    json invalid = json::array();
    for (const LeftOutRow& row : plan.invalid) {
      invalid.push_back({{"row", row.row}, {"number", row.number}, {"reason", row.reason}});
    }
    PrintJson(run, {{"name", name},
                    {"from", *a.from},
                    {"dryRun", c.dryRun},
                    {"rows", plan.rows},
                    {"recipients", plan.recipients},
                    {"batches", plan.batches.size()},
                    {"optedOut", plan.optedOut},
                    {"invalid", plan.invalid.size()},
                    {"duplicates", plan.duplicates},
                    {"invalidList", invalid},
                    {"parts", parts},
                    {"credit", credit.credit ? json(*credit.credit) : json(nullptr)},
                    {"texts", texts}});
  } else {
    Printer printer(run.out, run.colour);
    std::vector<std::pair<std::string, std::string>> fields{
        {"campaign", name + (c.dryRun ? " (dry run: nothing stored, nothing sent)" : "")},
        {"from", *a.from},
        {"list", source + ", " + std::to_string(plan.rows) + " rows"},
        {"recipients", std::to_string(plan.recipients) + " in " + std::to_string(plan.batches.size()) + " batches"},
        {"left out", std::to_string(plan.optedOut) + " opted out, " + std::to_string(plan.invalid.size()) +
                         " invalid" + (a.allowAnyNumber ? " (sent as they are)" : "") + ", " +
                         std::to_string(plan.duplicates) + " duplicates"},
        {"cost", std::to_string(parts) + " SMS parts"},
        {"credit", credit.credit ? DecimalText(*credit.credit) : "not read (" + credit.failure + ")"}};
    for (std::size_t at = 0; at < texts.size(); ++at) fields.push_back({at == 0 ? "texts" : "", OneLine(texts[at])});
    printer.Fields(fields);
    for (std::size_t at = 0; at < plan.invalid.size() && at < kMostRowsShown; ++at) {
      const LeftOutRow& row = plan.invalid[at];
      run.err << "smsdesk-cli: " << Escaped(source) << ": row " << row.row << ": \"" << Escaped(row.number) << "\" ("
              << row.reason << ")" << (a.allowAnyNumber ? "" : ", left out") << '\n';
    }
    if (plan.invalid.size() > kMostRowsShown) {
      run.err << "smsdesk-cli: and " << plan.invalid.size() - kMostRowsShown << " more rows like these\n";
    }
  }
  if (credit.credit && *credit.credit < static_cast<double>(parts)) {
    run.err << "smsdesk-cli: the credit is less than the campaign's " << parts
            << " parts: the run will stop with code 8 when it runs out, and go on when run again\n";
  }
  return kAccepted;
}

std::string Duration(std::chrono::seconds seconds) {
  const auto minutes = seconds.count() / 60;
  return minutes > 0 ? std::to_string(minutes) + " min " + std::to_string(seconds.count() % 60) + " s"
                     : std::to_string(seconds.count()) + " s";
}

void ShowProgress(std::ostream& err, const CampaignProgress& progress) {
  const double minutes = std::chrono::duration<double>(progress.elapsed).count() / 60;
  const double rate = minutes > 0 ? progress.batchesThisRun / minutes : 0;
  std::string left = "";
  if (rate > 0) {
    const double remaining = static_cast<double>(progress.batches - progress.batchesDone) / rate * 60;
    left = ", " + Duration(std::chrono::seconds(static_cast<long>(std::lround(remaining)))) + " left";
  }
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  err << "\r\x1b[Kbatches " << progress.batchesDone << "/" << progress.batches << ", recipients "
      << progress.recipientsDone << "/" << progress.recipients << ", " << rateText << " batches/min" << left
      << std::flush;
}

int RunRun(const CommandRun& run) {
  const CampaignArguments& c = run.arguments.campaign;
  const std::string& name = NameOf(run, "run");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  if (campaign.endpoint != run.settings.service.endpointUrl) {
    throw UsageError("campaign \"" + name + "\" was made for " + campaign.endpoint + ", not " +
                     run.settings.service.endpointUrl);
  }
  const Credentials account = run.credentials();
  if (account.userName != campaign.userName) {
    throw UsageError("campaign \"" + name + "\" belongs to the account " + campaign.userName);
  }
  const CampaignService service = ClientCampaignService(run.service, account.userName, account.password.Text(), campaign);
  CampaignRunOptions options;
  options.batchesPerMinute = c.rate;
  options.parallel = c.parallel;
  options.reconcile.tolerance = run.settings.listingTolerance;
  options.reconcile.pause = run.settings.listingRecheck;

  const InterruptWatch interrupt;
  const auto progress = [&](const CampaignProgress& now) {
    if (run.progress) ShowProgress(run.err, now);
  };
  const CampaignRunResult result = RunCampaign(store, journal, campaign, service, options, interrupt.Token(), progress);
  if (run.progress) run.err << '\n';

  run.lostOutputNote = "campaign status " + name + " shows what was sent";
  const std::vector<CampaignBatch> batches = store.Batches(campaign.id);
  const CampaignCounts counts = CountsOf(batches);
  int status = kAccepted;
  std::string why;
  switch (result.end) {
    case CampaignRunEnd::Done: break;
    case CampaignRunEnd::Refused:
      status = kServiceCode;
      why = "some batches were refused, the first with code " + std::to_string(result.code.value_or(0)) + " " +
            std::string(sms::SendResultText(result.code.value_or(0)));
      break;
    case CampaignRunEnd::StoppedByCode:
      status = kServiceCode;
      why = "stopped by code " + std::to_string(*result.code) + " " + std::string(sms::SendResultText(*result.code)) + "; " +
            std::to_string(counts.pending) + " recipients are left: smsdesk-cli campaign run " + name +
            " goes on from here";
      break;
    case CampaignRunEnd::StoppedByExchange:
      status = kExchangeFailed;
      why = "stopped: the exchange with the service kept failing (" + result.detail + "); nothing unsent is in doubt";
      break;
    case CampaignRunEnd::Unknown:
      status = kMaybeActed;
      why = std::to_string(counts.unknown) + " recipients are in batches the service may or may not have taken; "
            "running the campaign again asks its list of sent messages first";
      break;
    case CampaignRunEnd::Interrupted:
      status = kInterrupted;
      why = "interrupted: the batch in flight was recorded; " + std::to_string(counts.pending) +
            " recipients are left";
      break;
    case CampaignRunEnd::Busy:
      throw UsageError("campaign \"" + name + "\" is being run by another program");
  }
  if (!why.empty()) run.err << "smsdesk-cli: " << why << '\n';
  if (run.arguments.json) {
    json document = SummaryJson(campaign, counts);
    if (result.code) document["code"] = *result.code;
    PrintJson(run, document);
  } else {
    Printer(run.out, run.colour).Fields(SummaryFields(campaign, counts));
  }
  return status;
}

int RunStatus(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, NameOf(run, "status"));
  const std::vector<CampaignBatch> batches = store.Batches(campaign.id);
  if (run.arguments.json) {
    json document = SummaryJson(campaign, CountsOf(batches));
    document["batchList"] = BatchListJson(batches);
    PrintJson(run, document);
    return kAccepted;
  }
  Printer printer(run.out, run.colour);
  printer.Fields(SummaryFields(campaign, CountsOf(batches)));
  run.out << '\n';
  std::vector<std::vector<std::string>> rows;
  for (const CampaignBatch& batch : batches) {
    rows.push_back({std::to_string(batch.index), batch.batchId ? std::to_string(*batch.batchId) : "",
                    std::string(CampaignBatchStateName(batch.state)), batch.code ? std::to_string(*batch.code) : "",
                    std::to_string(batch.recipients.size())});
  }
  printer.Table({"batch", "batch id", "state", "code", "recipients"}, rows);
  return kAccepted;
}

int RunList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  json documents = json::array();
  std::vector<std::vector<std::string>> rows;
  for (const CampaignRecord& campaign : store.All()) {
    const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
    documents.push_back(SummaryJson(campaign, counts));
    rows.push_back({campaign.name, campaign.sender, std::to_string(counts.recipients), std::to_string(counts.batches),
                    std::to_string(counts.sent), std::to_string(counts.refused), std::to_string(counts.pending),
                    std::to_string(counts.unknown)});
  }
  if (run.arguments.json) {
    PrintJson(run, documents);
  } else {
    Printer(run.out, run.colour)
        .Table({"name", "from", "recipients", "batches", "sent", "refused", "pending", "unknown"}, rows);
  }
  return kAccepted;
}

}  // namespace

int RunCampaignCommand(const CommandRun& run) {
  try {
    switch (run.arguments.campaign.action) {
      case kCampaignNew: return RunNew(run);
      case kCampaignRun: return RunRun(run);
      case kCampaignStatus: return RunStatus(run);
      case kCampaignList: return RunList(run);
      case kCampaignReport: {
        SendJournal journal = OpenJournal(run);
        CampaignStore store(journal);
        return RunCampaignReport(run, journal, FindCampaign(store, NameOf(run, "report")));
      }
      default: break;
    }
  } catch (const CampaignError& error) {
    throw UsageError(error.what());
  } catch (const JournalError& error) {
    throw UsageError(error.what());
  }
  throw UsageError("campaign needs one of new, run, status, report, list");
}

int RunOptOutCommand(const CommandRun& run) {
  const CampaignArguments& c = run.arguments.campaign;
  if (c.action != kOptOutList && c.numbers.empty()) throw UsageError("opt-out add and remove need numbers");
  if (c.action == kOptOutList && !c.numbers.empty()) throw UsageError("opt-out list takes no numbers");
  try {
    SendJournal journal = OpenJournal(run);
    CampaignStore store(journal);
    std::vector<std::string> numbers;
    for (const std::string& number : c.numbers) numbers.push_back(sms::NormaliseRecipient(number));
    // A mistyped number would be stored while the one meant is still sent to; a number of
    // any shape may be taken off, so that such entries can go.
    CheckRecipientNumbers(numbers, run.arguments.allowAnyNumber || c.action == kOptOutRemove,
                          "nothing was stored (--allow-any-number stores them as they are)");
    if (c.action == kOptOutAdd) store.AddOptOuts(numbers);
    if (c.action == kOptOutRemove) store.RemoveOptOuts(numbers);
    const std::vector<std::string> stored = store.OptOuts();
    if (c.action != kOptOutList) {
      run.err << "smsdesk-cli: " << stored.size() << (stored.size() == 1 ? " number is" : " numbers are")
              << " on the opt-out list\n";
    } else if (run.arguments.json) {
      PrintJson(run, {{"optOut", stored}});
    } else {
      for (const std::string& number : stored) run.out << Escaped(number) << '\n';
    }
    return kAccepted;
  } catch (const JournalError& error) {
    throw UsageError(error.what());
  }
}

}  // namespace cli
