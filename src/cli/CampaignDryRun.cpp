// smsdesk-cli campaign run NAME --dry-run: what a run would send now, its cost beside the
// credit; nothing is sent, claimed or written.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "CampaignPlanOutput.h"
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
  std::vector<std::pair<std::size_t, std::size_t>> costs;  // each batch's recipients and parts, in order
};

WouldSend WhatWouldGo(const std::vector<CampaignBatch>& batches) {
  WouldSend would;
  for (const CampaignBatch& batch : batches) {
    if (batch.state == CampaignBatchState::Pending) {
      ++would.batches;
      would.recipients += batch.recipients.size();
      would.parts += batch.parts * batch.recipients.size();
      would.costs.emplace_back(batch.recipients.size(), batch.parts * batch.recipients.size());
    }
    would.inDoubt += batch.state == CampaignBatchState::Unknown;
    would.elsewhere += batch.state == CampaignBatchState::Sending;
  }
  return would;
}


// The campaign NAME names, its account checked, what a run would send now and the credit.
struct Preview {
  CampaignRecord campaign;
  Credentials account;
  WouldSend would;
  sms::Outcome<double> credit;
};

Preview PreviewOf(const CommandRun& run) {
  const std::string& name = CampaignName(run, "run");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  CampaignRecord campaign = FindCampaign(store, name);
  if (campaign.cancelledUtc) {
    throw UsageError("campaign \"" + name + "\" was cancelled (" + *campaign.cancelledUtc +
                     "); it sends no more batches");
  }
  Credentials account = run.credentials();
  CheckCampaignAccount(run, campaign, account);
  const WouldSend would = WhatWouldGo(store.Batches(campaign.id));
  sms::Outcome<double> credit = run.service.GetCredit(account.userName, account.password.Text());
  return {std::move(campaign), std::move(account), would, std::move(credit)};
}

}  // namespace

int RunCampaignDryRun(const CommandRun& run) {
  const Preview preview = PreviewOf(run);
  const WouldSend& would = preview.would;
  const sms::Outcome<double>& credit = preview.credit;
  if (SaidCreditRefused(run, credit)) return kServiceCode;
  const bool covered = !credit || credit.value() >= static_cast<double>(would.parts);

  if (run.arguments.json) {
    PrintJson(run, {{"command", "campaign run"},
                    {"name", preview.campaign.name},
                    {"dryRun", true},
                    {"batches", would.batches},
                    {"recipients", would.recipients},
                    {"parts", would.parts},
                    {"credit", credit ? json(credit.value()) : json(nullptr)},
                    {"unknownBatches", would.inDoubt},
                    {"sendingElsewhere", would.elsewhere}});
  } else {
    std::vector<std::pair<std::string, std::string>> fields{
        {"campaign", preview.campaign.name + " (dry run: nothing sent)"},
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
    run.err << "smsdesk-cli: " << CreditCovers(credit.value(), would.costs)
            << ": a run would stop with code 8 when it runs out\n";
  }
  return kAccepted;
}

int RunCampaignAfterAsking(const CommandRun& run) {
  if (run.arguments.campaign.yes || !run.ask) return RunCampaignRun(run);
  const Preview preview = PreviewOf(run);
  const WouldSend& would = preview.would;
  if (SaidCreditRefused(run, preview.credit)) return kServiceCode;
  // The account is asked for once: the run goes on with the one typed here.
  CommandRun asked = run;
  asked.credentials = [account = preview.account] { return account; };
  if (would.batches == 0) return RunCampaignRun(asked);
  std::string question = "campaign " + preview.campaign.name + ": " + std::to_string(would.batches) +
                         " batches to " + std::to_string(would.recipients) + " recipients cost " +
                         std::to_string(would.parts) + " SMS parts; ";
  question += !preview.credit ? "the credit could not be read (" + preview.credit.failure().detail + ")"
              : preview.credit.value() >= static_cast<double>(would.parts)
                  ? "the credit is " + DecimalText(preview.credit.value())
                  : CreditCovers(preview.credit.value(), would.costs) + ", and a run stops with code 8 there";
  const std::optional<bool> answer = run.ask(question + ". Send them?");
  if (answer && !*answer) {
    run.err << "smsdesk-cli: nothing was sent\n";
    return kAccepted;
  }
  return RunCampaignRun(asked);
}

}  // namespace cli
