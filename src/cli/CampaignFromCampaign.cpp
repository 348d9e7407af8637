// smsdesk-cli campaign new NAME2 --from-campaign NAME --unsent: the recipients of NAME that
// were refused or never sent, planned anew (with another sender line or text if given) with
// their list's fields, and NAME cancelled in the same step so that none of them gets the
// message twice.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendingDesk.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// The columns added after the list's own: the number as stored, and the text it was to get.
constexpr char kNumberColumn[] = "(number)";
constexpr char kTextColumn[] = "(text)";

struct Unsent {
  RecipientTable table;
  std::size_t inDoubt = 0;  // recipients whose batch may have gone: left with the campaign
};

Unsent UnsentOf(const std::vector<CampaignBatch>& batches, const CampaignFields& fields) {
  Unsent unsent;
  unsent.table.header = fields.columns;
  unsent.table.header.push_back(kNumberColumn);
  unsent.table.header.push_back(kTextColumn);
  for (const CampaignBatch& batch : batches) {
    if (batch.state == CampaignBatchState::Unknown || batch.state == CampaignBatchState::Sending) {
      unsent.inDoubt += batch.recipients.size();
    }
    if (batch.state != CampaignBatchState::Pending && batch.state != CampaignBatchState::Refused) continue;
    for (const std::string& number : batch.recipients) {
      const auto cells = fields.cellsByNumber.find(number);
      TableRow row{unsent.table.rows.size() + 2,
                   cells == fields.cellsByNumber.end() ? std::vector<std::string>() : cells->second};
      row.cells.resize(fields.columns.size());
      row.cells.push_back(number);
      row.cells.push_back(batch.text);
      unsent.table.rows.push_back(std::move(row));
    }
  }
  return unsent;
}

void CheckFromCampaignNeeds(const CliArguments& a) {
  const CampaignArguments& c = a.campaign;
  if (!c.unsent) {
    throw UsageError("--from-campaign needs --unsent: the recipients of the campaign that were refused or never sent");
  }
  if (c.fromReport || a.toFile || c.csv || c.xlsx || c.column || c.sheet || c.optOutFile) {
    throw UsageError("--from-campaign takes the recipients and fields of the campaign; give no list, "
                     "--from-report, --column, --sheet or --opt-out");
  }
  if (a.text && a.textFile) throw UsageError("give only one of --text TEXT and --text-file FILE|-");
}

}  // namespace

int RunCampaignFromCampaign(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const std::string& name = CampaignName(run, "new");
  CheckFromCampaignNeeds(a);
  const std::optional<std::string> text = a.text || a.textFile ? std::optional(MessageText(run)) : std::nullopt;

  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  if (store.Find(name)) throw UsageError("there is a campaign named \"" + name + "\" already");
  const CampaignRecord from = FindCampaign(store, *a.campaign.fromCampaign);
  const CampaignFields fields = CampaignFieldsOf(journal, from.id);
  const Unsent unsent = UnsentOf(store.Batches(from.id), fields);
  if (unsent.table.rows.empty()) {
    throw UsageError("campaign \"" + from.name + "\" has no refused or pending recipients");
  }

  const std::string source = UnsentResendSource(from.name);
  PlanOptions options;
  // A field of the list, or the text each was to get, merged as campaign new merges.
  options.text = text ? *text : std::string("{") + kTextColumn + "}";
  options.column = std::to_string(fields.columns.size() + 1);
  options.allowAnyNumber = true;  // taken into the campaign's plan once already
  for (const std::string& number : store.OptOuts({from.endpoint, from.userName})) options.optOut.insert(number);
  CampaignPlan plan;
  try {
    plan = MakePlan(unsent.table, source, options);
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  }
  if (plan.recipients == 0) throw UsageError(source + ": every recipient is on the opt-out list now");
  CheckPlanSendable(plan, source, false, run.partLimit);

  if (CancelCampaign(journal, from.id) == CampaignChange::Running) {
    throw UsageError("campaign \"" + from.name + "\" is being run by another program: stop that run first");
  }
  const std::string sender = a.from ? *a.from : from.sender;
  CampaignFields kept{fields.columns, {}};
  for (const PlannedBatch& batch : plan.batches) {
    for (const std::string& number : batch.recipients) {
      if (const auto cells = fields.cellsByNumber.find(number); cells != fields.cellsByNumber.end()) {
        kept.cellsByNumber.insert(*cells);
      }
    }
  }
  SendingDesk(journal).CreateCampaign({name, from.endpoint, from.userName, sender, a.flash || from.flash, source},
                                      plan, kept);
  run.lostOutputNote = "campaign " + name + " was stored (campaign status " + name + " shows it)";

  if (a.json) {
    PrintJson(run, {{"command", "campaign new"}, {"name", name}, {"from", sender}, {"fromCampaign", from.name},
                    {"recipients", plan.recipients}, {"batches", plan.batches.size()}, {"parts", plan.Parts()},
                    {"optedOut", plan.optedOut}, {"inDoubt", unsent.inDoubt}, {"cancelled", from.name}});
  } else {
    std::vector<std::pair<std::string, std::string>> lines{
        {"campaign", name},
        {"from", sender},
        {"recipients", std::to_string(plan.recipients) + " in " + std::to_string(plan.batches.size()) +
                           " batches, the unsent of " + from.name},
        {"left out", std::to_string(plan.optedOut) + " opted out since"},
        {"cost", std::to_string(plan.Parts()) + " SMS parts"},
        {"cancelled", from.name + ": it sends no more batches"}};
    if (unsent.inDoubt > 0) {
      lines.push_back({"in doubt", std::to_string(unsent.inDoubt) + " recipients stay with " + from.name +
                                       " (history --settle settles them)"});
    }
    Printer(run.out, run.colour).Fields(lines);
  }
  return kAccepted;
}

}  // namespace cli
