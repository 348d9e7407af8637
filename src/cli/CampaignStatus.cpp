// smsdesk-cli campaign status: one campaign's counts, and where each of its batches stands.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignScheduling.h"
#include "CommandOutput.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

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

std::vector<std::vector<std::string>> BatchRows(const std::vector<CampaignBatch>& batches) {
  std::vector<std::vector<std::string>> rows;
  for (const CampaignBatch& batch : batches) {
    rows.push_back({std::to_string(batch.index), batch.batchId ? std::to_string(*batch.batchId) : "",
                    std::string(CampaignBatchStateName(batch.state)), batch.code ? std::to_string(*batch.code) : "",
                    std::to_string(batch.recipients.size())});
  }
  return rows;
}

}  // namespace

int RunCampaignStatus(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, CampaignName(run, "status"));
  const std::vector<CampaignBatch> batches = store.Batches(campaign.id);
  const std::optional<CampaignSchedule> schedule = store.Schedule(campaign.id);
  const std::optional<UtcTime> expired = store.Expired(campaign.id);
  if (run.arguments.json) {
    json document = SummaryJson(campaign, CountsOf(batches));
    if (schedule) document["schedule"] = ScheduleJson(*schedule, expired);
    document["command"] = "campaign status";
    document["batchList"] = BatchListJson(batches);
    PrintJson(run, document);
    return kAccepted;
  }
  Printer printer(run.out, run.colour);
  auto fields = SummaryFields(campaign, CountsOf(batches));
  if (schedule) {
    const auto scheduled = ScheduleFields(*schedule, expired);
    fields.insert(fields.end(), scheduled.begin(), scheduled.end());
  }
  printer.Fields(fields);
  // A campaign of thousands of batches would bury its summary: the batches when asked.
  if (run.arguments.campaign.batches) {
    run.out << '\n';
    printer.Table({"batch", "batch id", "state", "code", "recipients"}, BatchRows(batches));
  }
  return kAccepted;
}

}  // namespace cli

namespace cli {

CommandDeclaration CampaignStatusAction() {
  return {
      Command::Campaign,
      "status",
      "one campaign's counts and its batches",
      "One campaign's counts; with --batches, where each of its batches stands.",
      "",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("CAMPAIGN");
        app.add_flag("--batches", a.campaign.batches, "a line for each batch too (--json always has them)");
      },
      {},
      RunCampaignStatus,
      kCampaignStatus,
  };
}

}  // namespace cli
