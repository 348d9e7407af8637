// smsdesk-cli campaign run NAME --dry-run: what a run would send now, its cost beside the
// credit; nothing is sent, claimed or written.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "Printer.h"
#include "TextFormats.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// The batches of a campaign by what a run would do with them now.
struct WouldSend {
  std::size_t batches = 0, recipients = 0, parts = 0;
  std::size_t inDoubt = 0;     // unknown: the service's list is asked first, they are not sent again
  std::size_t elsewhere = 0;   // being sent by another program
};

WouldSend WhatWouldGo(const std::vector<CampaignBatch>& batches) {
  WouldSend would;
  for (const CampaignBatch& batch : batches) {
    if (batch.state == CampaignBatchState::Pending) {
      ++would.batches;
      would.recipients += batch.recipients.size();
      would.parts += batch.parts * batch.recipients.size();
    }
    would.inDoubt += batch.state == CampaignBatchState::Unknown;
    would.elsewhere += batch.state == CampaignBatchState::Sending;
  }
  return would;
}

}  // namespace

int RunCampaignDryRun(const CommandRun& run) {
  const std::string& name = CampaignName(run, "run");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  const Credentials account = run.credentials();
  CheckCampaignAccount(run, campaign, account);
  const WouldSend would = WhatWouldGo(store.Batches(campaign.id));

  const sms::Outcome<double> credit = run.service.GetCredit(account.userName, account.password.Text());
  if (SaidCreditRefused(run, credit)) return kServiceCode;
  const bool covered = !credit || credit.value() >= static_cast<double>(would.parts);

  if (run.arguments.json) {
    PrintJson(run, {{"command", "campaign run"},
                    {"name", campaign.name},
                    {"dryRun", true},
                    {"batches", would.batches},
                    {"recipients", would.recipients},
                    {"parts", would.parts},
                    {"credit", credit ? json(credit.value()) : json(nullptr)},
                    {"unknownBatches", would.inDoubt},
                    {"sendingElsewhere", would.elsewhere}});
  } else {
    std::vector<std::pair<std::string, std::string>> fields{
        {"campaign", campaign.name + " (dry run: nothing sent)"},
        {"would send", std::to_string(would.batches) + " batches to " + std::to_string(would.recipients) +
                           " recipients"},
        {"cost", std::to_string(would.parts) + " SMS parts"},
        {"credit", credit ? DecimalText(credit.value()) : "not read (" + credit.failure().detail + ")"}};
    if (would.inDoubt > 0) {
      fields.push_back({"in doubt", std::to_string(would.inDoubt) +
                                        " batches: the service's list is asked about them first, and they are "
                                        "not sent again"});
    }
    if (would.elsewhere > 0) {
      fields.push_back({"elsewhere", std::to_string(would.elsewhere) + " batches are being sent by another program"});
    }
    Printer(run.out, run.colour).Fields(fields);
  }
  if (!covered) {
    run.err << "smsdesk-cli: the credit is less than the " << would.parts
            << " parts these batches cost: a run would stop with code 8 when it runs out\n";
  }
  return kAccepted;
}

}  // namespace cli
