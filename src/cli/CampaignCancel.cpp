// smsdesk-cli campaign cancel: a campaign that sends no more batches, refused while it runs;
// what it sent stays reportable.
#include <nlohmann/json.hpp>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignLifecycle.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

int RunCampaignCancel(const CommandRun& run) {
  const std::string& name = CampaignName(run, "cancel");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  if (CancelCampaign(journal, campaign.id) == CampaignChange::Running) {
    throw UsageError("campaign \"" + name + "\" is being run by another program: stop that run first (Ctrl+C)");
  }
  const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
  if (run.arguments.json) {
    PrintJson(run, {{"command", "campaign cancel"}, {"name", name}, {"cancelled", true},
                    {"sent", counts.sent}, {"notSent", counts.pending + counts.refused}});
  } else {
    run.out << "campaign " << name << " was cancelled: " << counts.pending << " recipients left will not be sent to; "
            << "campaign report " << name << " still reports the " << counts.sent << " it sent to\n";
  }
  return kAccepted;
}

}  // namespace

CommandDeclaration CampaignCancelAction() {
  return {
      Command::Campaign,
      "cancel",
      "send no more batches of a campaign; what it sent stays reportable",
      "Marks the campaign cancelled: campaign run refuses it and the window no longer\n"
      "offers to go on with it. Refused while a program runs it. Its report, and new\n"
      "--from-campaign NAME --unsent, still read it.",
      "",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("CAMPAIGN");
      },
      {},
      RunCampaignCancel,
      kCampaignCancel,
  };
}

}  // namespace cli
