// smsdesk-cli campaign list: every stored campaign with its counts, one row each.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ArgumentText.h"
#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignScheduling.h"
#include "CommandOutput.h"
#include "Printer.h"

namespace cli {

using nlohmann::json;
using namespace smsdesk::sending;

int RunCampaignList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  if (run.arguments.campaign.namesOnly) {
    for (const CampaignRecord& campaign : store.All()) run.out << Escaped(campaign.name) << '\n';
    return kAccepted;
  }
  json documents = json::array();
  std::vector<std::vector<std::string>> rows;
  for (const CampaignRecord& campaign : store.All()) {
    const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
    const std::optional<CampaignSchedule> schedule = store.Schedule(campaign.id);
    const std::optional<UtcTime> expired = schedule ? store.Expired(campaign.id) : std::nullopt;
    json document = SummaryJson(campaign, counts);
    std::string when;
    if (schedule) {
      document["schedule"] = ScheduleJson(*schedule, expired);
      for (const auto& [name, value] : ScheduleFields(*schedule, expired)) {
        when += (when.empty() ? "" : "; ") + name + " " + value;
      }
    }
    documents.push_back(document);
    rows.push_back({campaign.name, campaign.sender, std::to_string(counts.recipients), std::to_string(counts.batches),
                    std::to_string(counts.sent), std::to_string(counts.refused), std::to_string(counts.pending),
                    std::to_string(counts.unknown), when});
  }
  if (run.arguments.json) {
    PrintJson(run, {{"command", "campaign list"}, {"campaigns", documents}});
  } else {
    Printer(run.out, run.colour)
        .Table({"name", "from", "recipients", "batches", "sent", "refused", "pending", "unknown", "schedule"}, rows);
  }
  return kAccepted;
}

CommandDeclaration CampaignListAction() {
  return {
      Command::Campaign,
      "list",
      "every stored campaign with its counts",
      "Every stored campaign with its counts, one row each.",
      "",
      {},
      [](CLI::App& app, CliArguments& a) {
        app.add_flag("--names", a.campaign.namesOnly,
                     "only the names, one a line (the bash completion reads them)");
      },
      {},
      RunCampaignList,
      kCampaignList,
  };
}

}  // namespace cli
