// smsdesk-cli campaign delete: a campaign's plan removed, refused while it runs; the journal's
// rows of the batches it sent stay, for settling and the history, and other campaigns' reports
// are untouched.
#include <nlohmann/json.hpp>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignLifecycle.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

int RunCampaignDelete(const CommandRun& run) {
  const std::string& name = CampaignName(run, "delete");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
  if (DeleteCampaign(journal, campaign.id) == CampaignChange::Running) {
    throw UsageError("campaign \"" + name + "\" is being run by another program: stop that run first");
  }
  if (run.arguments.json) {
    PrintJson(run, {{"command", "campaign delete"}, {"name", name}, {"deleted", true},
                    {"sent", counts.sent}, {"unknown", counts.unknown}});
  } else {
    run.out << "campaign " << name << " was deleted; the journal keeps the rows of the " << counts.sent
            << " recipients it sent to (smsdesk-cli history)";
    if (counts.unknown > 0) run.out << ", and history --settle still settles its " << counts.unknown << " in doubt";
    run.out << '\n';
  }
  return kAccepted;
}

}  // namespace

CommandDeclaration CampaignDeleteAction() {
  return {
      Command::Campaign,
      "delete",
      "remove a campaign; what it sent stays in the journal's history",
      "Removes the campaign's plan, its batches not sent and its list's fields. Refused\n"
      "while a program runs it. The journal's rows of the batches it sent stay, for\n"
      "history --settle and the history; other campaigns and their reports are untouched.",
      "",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("CAMPAIGN");
      },
      {},
      RunCampaignDelete,
      kCampaignDelete,
  };
}

}  // namespace cli
