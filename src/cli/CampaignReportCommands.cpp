/*
 * Reports who got a campaign's message, and makes a new campaign from the recipients that ended in
 * chosen final states. RunCampaignReport first refreshes the report from the service, once or
 * repeatedly under --wait, and only then exports files, saves a group and prints, all from one
 * report taken after the last refresh. RunCampaignFromReport works from the report as the journal
 * has it, plans the resend, and asks before storing when earlier resends hold some of the same
 * recipients. Both read --states through FinalStatesOption, so a state that may still change is
 * refused in either command. CampaignReportAction declares the report command and its options and
 * opens the journal for it.
 */
#include "CampaignReportCommands.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <optional>
#include <set>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/CampaignReport.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/DeliveryWait.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/ReportExport.h>
#include <smsdesk/SendingDesk.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "DeliveryTotalsOutput.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// Field values are matched to column names by position, so a recipient must carry at least as many
// fields as the report has columns.
json RecipientJson(const CampaignReport& report, const ReportRecipient& recipient) {
  json fields = json::object();
  for (std::size_t i = 0; i < report.columns.size(); ++i) fields[report.columns[i]] = recipient.fields[i];
  // What is not known yet becomes null, including the state: kNoStateYet is an internal marker and
  // must not reach the reader as if it were a code of the service.
  return {{"number", recipient.number},
          {"batchId", recipient.batchId ? json(*recipient.batchId) : json(nullptr)},
          {"state", recipient.state == kNoStateYet ? json(nullptr) : json(recipient.state)},
          {"meaning", recipient.meaning},
          {"seenAt", recipient.seenUtc ? json(UtcText(*recipient.seenUtc)) : json(nullptr)},
          {"fields", fields}};
}

// "state" tells how far sending the batch got, while "final", "totals" and "counts" speak of
// delivery to its recipients; the two move independently.
json BatchJson(const ReportBatch& batch) {
  return {{"index", batch.index},
          {"batchId", batch.batchId ? json(*batch.batchId) : json(nullptr)},
          {"state", std::string(CampaignBatchStateName(batch.sendState))},
          {"reportCode", batch.reportCode ? json(*batch.reportCode) : json(nullptr)},
          {"final", batch.totals.AllFinal()},
          {"totals", TotalsJson(batch.totals)},
          {"counts", CountsJson(batch.totals)}};
}

// Prints to standard output, so RunCampaignReport leaves it out when the CSV goes there.
void PrintReport(const CommandRun& run, const CampaignReport& report) {
  Printer printer(run.out, run.colour);
  printer.Fields({{"campaign", report.campaign.name},
                  {"final", report.totals.AllFinal() ? "yes" : "no: some states may still change"}});
  run.out << '\n';
  PrintTotals(printer, report.totals);
  run.out << '\n';
  std::vector<std::vector<std::string>> rows;
  for (const ReportBatch& batch : report.batches) {
    const DeliveryTotals& t = batch.totals;
    // An absent batch id or report code leaves its cell empty. Recipients without a report and
    // those not sent share the last column, "other", and are told apart only in the totals above
    // the table.
    rows.push_back({std::to_string(batch.index), batch.batchId ? std::to_string(*batch.batchId) : "",
                    std::string(CampaignBatchStateName(batch.sendState)),
                    batch.reportCode ? std::to_string(*batch.reportCode) : "", std::to_string(t.delivered),
                    std::to_string(t.notDelivered), std::to_string(t.pending),
                    std::to_string(t.withoutReport + t.notSent)});
  }
  printer.Table({"batch", "batch id", "sent", "report", "delivered", "not delivered", "pending", "other"}, rows);
}

// Both files may be asked for in one call. The CSV is written first, so it is already there if the
// spreadsheet then fails.
void Export(const CommandRun& run, const CampaignReport& report) {
  const CampaignArguments& c = run.arguments.campaign;
  try {
    if (c.csv && *c.csv == "-") {
      WriteCsv(run.out, ReportSheetOf(report));
    } else if (c.csv) {
      WriteCsvFile(*c.csv, ReportSheetOf(report));
    }
    if (c.xlsx) WriteXlsxFile(*c.xlsx, ReportSheetOf(report));
  } catch (const ExportError& error) {
    // A failed export is turned into a usage error so that it ends the command with a message,
    // before a group is saved or the report printed.
    throw UsageError(error.what());
  }
}

// Earlier resends of this campaign (from its report or its unsent recipients) that hold some of
// the plan's recipients are named, and the plan goes on only when asked to: --yes, or yes on
// the terminal (no is the default). Throws UsageError without either.
bool AfterEarlierResends(const CommandRun& run, SendJournal& journal, const CampaignRecord& from,
                         const CampaignPlan& plan) {
  // Collects one phrase for each earlier resend that overlaps the plan, joined by semicolons, so
  // that a single question or error names them all.
  std::string holders;
  for (const HeldResend& resend : ResendsHolding(journal, from, plan)) {
    holders += std::string(holders.empty() ? "" : "; ") + "\"" + resend.campaign.name + "\" (made " +
               resend.campaign.createdUtc + ") already holds " + std::to_string(resend.held) + " of these " +
               std::to_string(resend.planned) + " recipients";
  }
  // No overlap, or --yes, lets the plan through without a word.
  if (holders.empty() || run.arguments.campaign.yes) return true;
  const std::string said = "an earlier resend of " + from.name + " holds them: " + holders;
  // Without a way to ask, going on would make a second resend unnoticed, so the command stops with
  // an error instead.
  if (!run.ask) throw UsageError(said + "; nothing was stored (--yes makes this one too)");
  const std::optional<bool> answer = run.ask(said + ". Make another one?");
  // No answer at all counts as no, the same as an explicit refusal.
  return answer && *answer;
}

// --save-group: the recipients of --states, or those not delivered, kept as a group.
json SaveGroup(const CommandRun& run, SendJournal& journal, const CampaignReport& report) {
  const CampaignArguments& c = run.arguments.campaign;
  const std::string& group = *run.arguments.contacts.saveGroup;
  // Left empty when --states is not given, which is not the same as an empty set: SaveReportGroup
  // then picks the recipients itself.
  std::optional<std::set<std::int32_t>> states;
  if (c.states) states = FinalStatesOption(*c.states);
  ImportResult kept;
  try {
    kept = ContactsDesk(journal).SaveReportGroup(report, states, group);
  } catch (const ContactError& error) {
    throw UsageError("--save-group: " + std::string(error.what()));
  }
  // Recipients may be new contacts or ones already kept, so the size reported is the sum of the
  // three outcomes; only the imported ones are called new.
  const std::size_t contacts = kept.imported + kept.merged + kept.updated;
  if (!run.arguments.json) {
    // Goes to standard error because standard output may be carrying the CSV. Under --json the
    // same figures are returned for the "savedGroup" key.
    run.err << "smsdesk-cli: " << contacts << (contacts == 1 ? " recipient" : " recipients") << " of "
            << report.campaign.name << " kept in group " << group << " (" << kept.imported << " new contacts)\n";
  }
  return {{"name", group}, {"contacts", contacts}, {"newContacts", kept.imported}};
}

}  // namespace

// Reads the list piece by piece and gives the codes as a set, so repeats fall together: "2,4,2"
// yields 2 and 4. One bad piece refuses the whole list.
std::set<std::int32_t> FinalStatesOption(const std::string& text) {
  std::set<std::int32_t> states;
  // The bound is <= so that an empty piece at the very end is still looked at: for "2," the second
  // round starts at 2, the text's size, finds nothing and throws. An empty text fails the same way
  // in its first round.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string_view piece(text.data() + start, end - start);
    std::int32_t state = 0;
    const auto [last, error] = std::from_chars(piece.data(), piece.data() + piece.size(), state);
    // The number must fill the whole piece. As from_chars skips no blanks, "2, 4" is refused, as
    // are "4x" and a number too large for 32 bits.
    if (piece.empty() || error != std::errc() || last != piece.data() + piece.size()) {
      throw UsageError("--states takes state codes separated by commas, such as 2,4,6,8, not \"" + text + "\"");
    }
    if (!IsFinalState(state)) {
      throw UsageError("--states: state " + std::to_string(state) + " is not final; a recipient in it may yet be reached");
    }
    states.insert(state);
    // Steps over the comma. After the last piece end is the text's size, so start goes past it and
    // the loop ends.
    start = end + 1;
  }
  return states;
}

// Options that cannot go together are refused first, before credentials are read or the service is
// asked. The exit status is that of delivery only with --wait; a plain report that was fetched
// counts as accepted, whatever states it shows.
int RunCampaignReport(const CommandRun& run, SendJournal& journal, const CampaignRecord& campaign) {
  const CliArguments& a = run.arguments;
  const CampaignArguments& c = a.campaign;
  if (c.csv && *c.csv == "-" && a.json) throw UsageError("--csv - and --json both write to standard output");
  if (c.xlsx && *c.xlsx == "-") throw UsageError("--xlsx writes a file; - (standard output) is for --csv");

  const Credentials account = run.credentials();
  // The service is asked at the endpoint kept in the campaign's record, not at the one in the
  // current settings.
  SendingDesk desk(&journal, run.service, {campaign.endpoint, account.userName, account.password});
  std::optional<sms::Failure> failure;
  // One refresh and its verdict. Each round overwrites failure, so afterwards it tells how the
  // last round went, and an earlier failure that was followed by a good round is forgotten.
  const auto round = [&] {
    failure = desk.RefreshReport(campaign);
    if (failure) return RoundEnd::Failed;
    return desk.Report(campaign).totals.AllFinal() ? RoundEnd::Final : RoundEnd::Pending;
  };
  // A negative value means --wait was not given, as the option takes nothing below 0. --wait 0
  // therefore still goes through the waiting path and gets its exit status.
  if (a.waitSeconds >= 0) {
    AskUntilFinal(round, std::chrono::seconds(a.waitSeconds), run.serviceTimeScale);
  } else {
    round();
  }
  // Leaves before any export, so no file or group is made from a report whose last refresh failed.
  if (failure) return FailedExchange(run, "campaign report", *failure);

  // Taken once and shared by the files, the group and the printed output, so they cannot differ
  // from each other.
  const CampaignReport report = desk.Report(campaign);
  // The export comes before the group, so a file that cannot be written leaves the contacts as
  // they were.
  Export(run, report);
  json savedGroup = nullptr;
  if (a.contacts.saveGroup) savedGroup = SaveGroup(run, journal, report);
  if (a.json) {
    json batches = json::array();
    for (const ReportBatch& batch : report.batches) batches.push_back(BatchJson(batch));
    json recipients = json::array();
    for (const ReportRecipient& r : report.recipients) recipients.push_back(RecipientJson(report, r));
    PrintJson(run, {{"command", "campaign report"},
                    {"name", campaign.name},
                    {"final", report.totals.AllFinal()},
                    {"totals", TotalsJson(report.totals)},
                    {"counts", CountsJson(report.totals)},
                    {"batches", batches},
                    {"recipients", recipients},
                    {"savedGroup", savedGroup}});
  } else if (!(c.csv && *c.csv == "-")) {
    PrintReport(run, report);
  }
  const int status = a.waitSeconds >= 0 ? DeliveryStatus(report.totals) : kAccepted;
  // The status alone would not say why the command ended, so the expired wait is explained on
  // standard error, clear of any CSV or JSON.
  if (status == kStillPending) {
    run.err << "smsdesk-cli: the time is up and the report of campaign " << campaign.name
            << " is not final yet\n";
  }
  return status;
}

// Nothing is stored until the options are checked, the plan has at least one recipient and any
// overlap with earlier resends is accepted. It sends nothing itself; the new campaign is only
// created.
int RunCampaignFromReport(const CommandRun& run, SendJournal& journal, const std::string& name,
                          const CampaignRecord& from) {
  const CliArguments& a = run.arguments;
  const CampaignArguments& c = a.campaign;
  if (!c.states) throw UsageError("--from-report needs --states, the final states to send to again (such as 2,4,6,8)");
  // Sender, texts and fields come from the earlier campaign, so an option that would supply them
  // is refused and not silently ignored.
  if (a.from || a.text || a.textFile || a.toFile || c.csv || c.xlsx || a.contacts.templateName ||
      !a.contacts.groups.empty()) {
    throw UsageError("--from-report takes the sender, texts and fields of " + from.name +
                     "; give no --from, --text, --text-file or list");
  }
  const std::set<std::int32_t> states = FinalStatesOption(*c.states);
  // This desk is given the journal but no service or credentials, so the states used are those the
  // last refresh left there.
  SendingDesk desk(journal);
  const CampaignReport report = desk.Report(from);
  const CampaignPlan plan = PlanFromReport(report, states);
  if (plan.recipients == 0) throw UsageError("no recipient of " + from.name + " is in one of those states");
  if (!AfterEarlierResends(run, journal, from, plan)) {
    run.err << "smsdesk-cli: nothing was stored\n";
    // Declining is a choice and not an error, so the command still ends with the accepted status.
    return kAccepted;
  }

  desk.CreateCampaignFromReport(name, report, states, plan);

  if (a.json) {
    PrintJson(run, {{"command", "campaign new"}, {"name", name}, {"from", from.sender}, {"fromReport", from.name},
                    {"recipients", plan.recipients}, {"batches", plan.batches.size()},
                    {"parts", plan.Parts()}});
  } else {
    Printer(run.out, run.colour)
        .Fields({{"campaign", name},
                 {"from", from.sender},
                 {"recipients", std::to_string(plan.recipients) + " in " + std::to_string(plan.batches.size()) +
                                    " batches, from the report of " + from.name},
                 {"cost", std::to_string(plan.Parts()) + " SMS parts"}});
  }
  return kAccepted;
}

}  // namespace cli

namespace cli {

// Declares the command's texts, its options and the function that runs it. The options write
// straight into CliArguments, where RunCampaignReport finds them.
CommandDeclaration CampaignReportAction() {
  return {
      Command::Campaign,
      "report",
      "who got the message: delivery totals, and files to hand on",
      "Asks the delivery report of every accepted batch not final yet, keeps each\n"
      "recipient's latest state in the journal and prints the totals.",
      "With --wait it asks again with a growing pause (15 s of the service's time, up to\n"
      "5 minutes) and exits 0 when every recipient was delivered, 1 when some final state\n"
      "is a failure, 6 when the time ran out with some still pending.",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("CAMPAIGN");
        // The least value allowed is 0, which leaves negative numbers free to mean that the option
        // is absent.
        WholeNumberOption(app, "--wait", a.waitSeconds, 0, "SECONDS",
                          "ask again until every state is final or SECONDS have passed");
        app.add_option("--csv", a.campaign.csv,
                       "write the report there as CSV (UTF-8 with a byte order mark;\n"
                       "- standard output)")
            ->type_name("FILE|-");
        app.add_option("--xlsx", a.campaign.xlsx, "write the report there as a spreadsheet")->type_name("FILE");
        app.add_option("--save-group", a.contacts.saveGroup,
                       "keep the recipients not delivered (or those of --states) as\n"
                       "this group of contacts")
            ->type_name("NAME");
        app.add_option("--states", a.campaign.states,
                       "with --save-group: the final states whose recipients it keeps,\n"
                       "such as 2,4,6,8")
            ->type_name("LIST");
      },
      {},
      [](const CommandRun& run) {
        // In this command --states only chooses whom the group keeps, so without --save-group it
        // would have no effect and is refused.
        if (run.arguments.campaign.states && !run.arguments.contacts.saveGroup) {
          throw UsageError("campaign report takes --states with --save-group");
        }
        SendJournal journal = OpenJournal(run);
        CampaignStore store(journal);
        return RunCampaignReport(run, journal, FindCampaign(store, CampaignName(run, "report")));
      },
      kCampaignReport,
  };
}

}  // namespace cli
