#include "CampaignCommandSupport.h"

#include <optional>

#include "CodeTexts.h"

namespace cli {

using nlohmann::json;
using namespace smsdesk::sending;

SendJournal OpenJournal(const CommandRun& run) { return SendJournal::Open(run.settings.stateFolder); }

const std::string& CampaignName(const CommandRun& run, const char* action) {
  const std::optional<std::string>& name = run.arguments.campaign.name;
  if (!name || name->find_first_not_of(" \t") == std::string::npos) {
    throw UsageError(std::string("campaign ") + action + " needs the campaign's NAME");
  }
  return *name;
}

CampaignRecord FindCampaign(CampaignStore& store, const std::string& name) {
  std::optional<CampaignRecord> campaign = store.Find(name);
  if (!campaign) throw UsageError("there is no campaign named \"" + name + "\" (smsdesk-cli campaign list shows them)");
  return *campaign;
}

OptOutAccount OptOutAccountOf(const CommandRun& run) {
  return {run.settings.service.endpointUrl, run.userName()};
}

void CheckCampaignAccount(const CommandRun& run, const CampaignRecord& campaign, const Credentials& account) {
  if (campaign.endpoint != run.settings.service.endpointUrl) {
    throw UsageError("campaign \"" + campaign.name + "\" was made for " + campaign.endpoint + ", not " +
                     run.settings.service.endpointUrl);
  }
  if (account.userName != campaign.userName) {
    throw UsageError("campaign \"" + campaign.name + "\" belongs to the account " + campaign.userName);
  }
}

bool SaidCreditRefused(const CommandRun& run, const sms::Outcome<double>& credit) {
  if (!credit) return false;
  const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit.value());
  if (refusal) {
    run.err << "smsdesk-cli: the credit cannot be read: " << static_cast<int>(credit.value()) << " " << *refusal
            << '\n';
  }
  return refusal.has_value();
}

json SummaryJson(const CampaignRecord& campaign, const CampaignCounts& counts) {
  return {{"name", campaign.name},       {"from", campaign.sender},         {"recipients", counts.recipients},
          {"batches", counts.batches},   {"sent", counts.sent},             {"refused", counts.refused},
          {"pending", counts.pending},   {"unknown", counts.unknown},       {"optedOut", campaign.optedOut},
          {"invalid", campaign.invalid}, {"duplicates", campaign.duplicates},
          {"cancelled", campaign.cancelledUtc ? json(*campaign.cancelledUtc) : json(nullptr)}};
}

std::vector<std::pair<std::string, std::string>> SummaryFields(const CampaignRecord& campaign,
                                                               const CampaignCounts& counts) {
  const std::string cancelled =
      campaign.cancelledUtc ? " (cancelled " + *campaign.cancelledUtc + ": it sends no more batches)" : "";
  return {{"campaign", campaign.name + cancelled},
          {"from", campaign.sender},
          {"recipients", std::to_string(counts.recipients) + " in " + std::to_string(counts.batches) + " batches"},
          {"sent", std::to_string(counts.sent)},
          {"refused", std::to_string(counts.refused)},
          {"pending", std::to_string(counts.pending)},
          {"unknown", std::to_string(counts.unknown)},
          {"left out", std::to_string(campaign.optedOut) + " opted out, " + std::to_string(campaign.invalid) +
                           " invalid, " + std::to_string(campaign.duplicates) + " duplicates"}};
}

}  // namespace cli
