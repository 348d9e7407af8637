// smsdesk-cli campaign new: a list planned into batches, checked, costed beside the credit
// and stored for campaign run to send; with --dry-run it is shown and nothing is stored.
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendingDesk.h>

#include "ArgumentText.h"
#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignPlanOutput.h"
#include "CampaignScheduling.h"
#include "CampaignReportCommands.h"
#include "CodeTexts.h"
#include "CommandOutput.h"
#include "InputText.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

void CheckNewNeeds(const CliArguments& a) {
  if (!a.from) throw UsageError("campaign new needs the sender line: --from NUMBER");
  const bool groups = !a.contacts.groups.empty();
  const int lists = a.toFile.has_value() + a.campaign.csv.has_value() + a.campaign.xlsx.has_value() + groups;
  if (lists != 1) {
    throw UsageError(std::string(lists == 0 ? "campaign new needs a list: one of " : "give only one of ") +
                     "--to-file FILE|-, --csv FILE, --xlsx FILE and --group NAME");
  }
  const int texts = a.text.has_value() + a.textFile.has_value() + a.contacts.templateName.has_value();
  if (texts != 1) {
    throw UsageError(std::string(texts > 1 ? "give only one of " : "campaign new needs the text: one of ") +
                     "--text TEXT, --text-file FILE|- and --template NAME");
  }
  if (a.campaign.sheet && !a.campaign.xlsx) throw UsageError("--sheet is for a list given with --xlsx");
  if (a.campaign.headerRow > 0 && !a.campaign.csv && !a.campaign.xlsx) {
    throw UsageError("--header-row is for a list given with --csv or --xlsx: a plain list has no header");
  }
  if (!a.contacts.exceptGroups.empty() && !groups) throw UsageError("--except-group is for a list given with --group");
  if (groups && a.campaign.column) throw UsageError("--column is for a file's list: a group's numbers are its contacts'");
}

void RefuseTakenName(CampaignStore& store, const std::string& name) {
  if (store.Find(name)) throw UsageError("there is a campaign named \"" + name + "\" already");
}

// The list of --csv, --xlsx, --to-file or --group, and in `source` the name it goes by.
RecipientTable ReadList(const CommandRun& run, std::string& source) {
  const CampaignArguments& c = run.arguments.campaign;
  const std::optional<std::string>& toFile = run.arguments.toFile;
  if (const ContactArguments& contacts = run.arguments.contacts; !contacts.groups.empty()) {
    SendJournal journal = OpenJournal(run);
    try {
      GroupList list = ContactsDesk(journal).CampaignListOf({contacts.groups, contacts.exceptGroups});
      source = std::move(list.source);
      return std::move(list.table);
    } catch (const ContactError& error) {
      throw UsageError(error.what());
    }
  }
  const ListLayout layout{c.sheet,
                          c.headerRow > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(c.headerRow)) : std::nullopt,
                          c.column};
  try {
    if (c.csv) {
      source = *c.csv;
      return ReadListFile(*c.csv, ListFormat::Csv, layout);
    }
    if (c.xlsx) {
      source = *c.xlsx;
      return ReadListFile(*c.xlsx, ListFormat::Xlsx, layout);
    }
    source = *toFile;
    if (*toFile == "-") return ReadTextList(ReadInputText("-", run.in), "standard input");
    return ReadListFile(*toFile, ListFormat::PlainText);
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  }
}

// The account's stored opt-out list, with the numbers of --opt-out.
std::set<std::string> OptOuts(const CommandRun& run, CampaignStore& store) {
  std::set<std::string> numbers;
  for (const std::string& number : store.OptOuts(OptOutAccountOf(run))) numbers.insert(number);
  if (const auto& file = run.arguments.campaign.optOutFile) {
    try {
      numbers.merge(NumbersOf(ReadListFile(*file, ListFormat::PlainText)));
    } catch (const ListFileError& error) {
      throw UsageError(error.what());
    }
  }
  return numbers;
}

// The refusal as the list's reader wrote it; a group's names its contact.
std::string ContactNamed(const CommandRun& run, const RecipientTable& table, const ListFileError& error) {
  return run.arguments.contacts.groups.empty() ? std::string(error.what()) : NamingContact(table, error);
}

CampaignPlan PlanOf(const CommandRun& run, const RecipientTable& table, const std::string& source,
                    const std::string& text, std::set<std::string> optOuts) {
  PlanOptions options;
  options.text = text;
  options.column = run.arguments.campaign.column;
  options.allowAnyNumber = run.arguments.allowAnyNumber;
  options.optOut = std::move(optOuts);
  options.skipIncomplete = run.arguments.campaign.skipIncomplete;
  try {
    return MakePlan(table, source, options);
  } catch (const IncompleteRowsError& error) {
    throw UsageError(ContactNamed(run, table, error) + " ({" + error.Field() +
                     "|TEXT} gives a text for an empty value; --skip-incomplete leaves such rows out)");
  } catch (const ListFileError& error) {
    throw UsageError(ContactNamed(run, table, error));
  }
}

}  // namespace

// What the plan would send, checked before anything is stored: merge fields can bring a
// list's control characters into a text, --allow-any-number its cells into the numbers, and
// a long field can take a text past the parts one send may cost.
void CheckPlanSendable(const CampaignPlan& plan, const std::string& source, bool anyNumber,
                       std::int32_t partLimit) {
  const std::string list = source == "-" ? "standard input" : Escaped(source);
  for (const LeftOutRow& row : plan.invalid) {
    if (anyNumber) {
      CheckSendableText(row.number, list + ": row " + std::to_string(row.row) + " (" + EchoedToken(row.number) + ")");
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

int RunCampaignNew(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const CampaignArguments& c = a.campaign;
  const std::string& name = CampaignName(run, "new");
  if (c.fromReport) {
    SendJournal journal = OpenJournal(run);
    CampaignStore store(journal);
    RefuseTakenName(store, name);
    return RunCampaignFromReport(run, journal, name, FindCampaign(store, *c.fromReport));
  }
  CheckNewNeeds(a);
  const std::string text = MessageText(run);
  const CampaignSchedule schedule = ScheduleAsked(run);
  std::string source;
  const RecipientTable table = ReadList(run, source);

  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  RefuseTakenName(store, name);
  const CampaignPlan plan = PlanOf(run, table, source, text, OptOuts(run, store));
  if (plan.recipients == 0) throw UsageError(source + ": no recipient is left to send to");
  CheckPlanSendable(plan, source, a.allowAnyNumber, run.partLimit);

  const Credentials account = run.credentials();
  // The credit is shown beside the plan's cost, and how long reading it took is the
  // estimate of each request; the plan is shown without them when the exchange fails, but
  // an account the service refuses goes no further.
  const auto asked = std::chrono::steady_clock::now();
  const sms::Outcome<double> credit = run.service.GetCredit(account.userName, account.password.Text());
  const std::chrono::duration<double> callTime = std::chrono::steady_clock::now() - asked;
  if (SaidCreditRefused(run, credit)) return kServiceCode;

  if (!c.dryRun) {
    SendingDesk(journal).CreateCampaign(
        {name, run.settings.service.endpointUrl, account.userName, *a.from, a.flash, source}, plan,
        PlanFields(table, c.column, source, plan), schedule);
    run.lostOutputNote = "campaign " + name + " was stored (campaign status " + name + " shows it)";
  }

  PrintPlan(run, name, source, plan,
            {table.headerRow, credit, credit ? std::optional<double>(callTime.count()) : std::nullopt, schedule});
  if (schedule.at && *schedule.at <= NowOf(run)) {
    run.err << "smsdesk-cli: its time has come already: smsdesk-cli campaign run-due sends it at its next look\n";
  }
  if (credit && credit.value() < static_cast<double>(plan.Parts())) {
    run.err << "smsdesk-cli: " << CreditCovers(credit.value(), BatchCosts(plan))
            << ": the run will stop with code 8 when it runs out, and go on when run again\n";
  }
  return kAccepted;
}

}  // namespace cli

namespace cli {

CommandDeclaration CampaignNewAction() {
  return {
      Command::Campaign,
      "new",
      "plan a list into batches, cost it beside the credit and store it",
      "Plans a list into batches of at most 100, checks it, shows its cost beside the\n"
      "credit and stores it for campaign run (--dry-run only shows it). With\n"
      "--from-report, a campaign of the recipients whose final state is one of --states,\n"
      "with the same sender, texts and fields. With --from-campaign CAMPAIGN --unsent,\n"
      "one of CAMPAIGN's refused and pending recipients, which cancels CAMPAIGN.",
      "{column} in the text is that row's value of the list's header column, and\n"
      "{column|TEXT} the same with TEXT for an empty value; {{ and }} write braces. The\n"
      "header is the row above the first number that names the numbers' column (title\n"
      "rows above it are passed over), or --header-row N. Rows with the same text share\n"
      "batches, each batch one request: a text of its own for each recipient is one\n"
      "request each. A row without a value the text uses stops new before anything is\n"
      "stored (with --skip-incomplete it is left out and named). Numbers are read as\n"
      "send reads them; duplicates, opted-out numbers (opt-out and --opt-out) and\n"
      "numbers that do not look like mobile numbers are left out and counted. A text of\n"
      "more SMS parts than --max-parts (10 unless the settings file's max-parts says\n"
      "otherwise) stops new. new reads the credit once, estimates the run's time at\n"
      "--parallel N from how long that took, and stores the plan.",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the new campaign's name")->type_name("NAME");
        app.add_option("--from", a.from, "the sender line")->type_name("NUMBER");
        app.add_option("--to-file", a.toFile, "a plain list of numbers, read as send reads them")
            ->type_name("FILE|-");
        app.add_option("--csv", a.campaign.csv, "a CSV list with a header row")->type_name("FILE");
        app.add_option("--xlsx", a.campaign.xlsx, "a spreadsheet list with a header row")->type_name("FILE");
        app.add_option("--column", a.campaign.column,
                       "the numbers' column, by header name or from 1 (default: the\n"
                       "first column of mobile numbers)")
            ->type_name("COL");
        app.add_option("--sheet", a.campaign.sheet, "the spreadsheet's sheet (default: the first)")
            ->type_name("NAME");
        WholeNumberOption(app, "--header-row", a.campaign.headerRow, 1, "N",
                          "the list's row N is its header (default: the row above the\n"
                          "first number that names the numbers' column)");
        app.add_option("--group", a.contacts.groups,
                       "the contacts of this group, with {name} and their fields; may\n"
                       "be repeated")
            ->type_name("NAME");
        app.add_option("--except-group", a.contacts.exceptGroups,
                       "with --group: leave out the contacts of this group; may be\n"
                       "repeated")
            ->type_name("NAME");
        DeclareMessageTextOptions(app, a);
        DeclareTemplateOption(app, a);
        app.add_flag("--skip-incomplete", a.campaign.skipIncomplete,
                     "leave out rows without a value the text uses, and name them,\n"
                     "rather than stop");
        app.add_flag("--flash", a.flash, "send as flash messages");
        app.add_option("--opt-out", a.campaign.optOutFile, "numbers to leave out, besides the stored opt-out list")
            ->type_name("FILE");
        app.add_flag("--allow-any-number", a.allowAnyNumber,
                     "send to numbers that do not look like mobile numbers");
        WholeNumberOption(app, "--max-parts", a.maxParts, 1, "N",
                          "the most SMS parts each text may take (default 10)");
        app.add_flag("--dry-run", a.campaign.dryRun, "show the plan, store and send nothing");
        app.add_option("--at", a.campaign.at,
                       "send it no sooner: 2027-01-05T09:00 (local time, or with an offset\n"
                       "or Z) or 1405/10/15 09:00 (Solar Hijri); campaign run-due sends it then")
            ->type_name("TIME");
        app.add_option("--window", a.campaign.window,
                       "start batches only between these local hours, every day, such as\n"
                       "09:00-20:00 or 22:00-06:00")
            ->type_name("HH:MM-HH:MM");
        app.add_option("--expire", a.campaign.expire, "give up what is not sent by this TIME")->type_name("TIME");
        WholeNumberOption(app, "--parallel", a.campaign.parallel, 1, "N",
                          "the time estimate's calls at once, as campaign run will be\n"
                          "given them (default 1)");
        WholeNumberOption(app, "--rate", a.campaign.rate, 1, "N",
                          "the time estimate's most batches a minute, as campaign run\n"
                          "will be given them");
        app.add_option("--from-report", a.campaign.fromReport,
                       "the recipients of this campaign's report, with --states")
            ->type_name("CAMPAIGN");
        app.add_option("--states", a.campaign.states,
                       "with --from-report: the final states to send to again, such as\n"
                       "2,4,6,8")
            ->type_name("LIST");
        app.add_flag("--yes", a.campaign.yes,
                     "with --from-report: make it even when an earlier resend holds\n"
                     "the same recipients");
        app.add_option("--from-campaign", a.campaign.fromCampaign,
                       "with --unsent: the recipients of this campaign that were refused\n"
                       "or never sent (it is cancelled); --from, --text, --flash may change")
            ->type_name("CAMPAIGN");
        app.add_flag("--unsent", a.campaign.unsent, "with --from-campaign: its refused and pending recipients");
      },
      {},
      [](const CommandRun& run) {
        return run.arguments.campaign.fromCampaign ? RunCampaignFromCampaign(run) : RunCampaignNew(run);
      },
      kCampaignNew,
  };
}

}  // namespace cli
