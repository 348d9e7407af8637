// What the campaign actions of smsdesk-cli share: the journal they read, the campaign they
// are named, and one campaign's summary as run, status and list print it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "Commands.h"

namespace cli {

// The journal of the settings' state folder, where campaigns are stored.
smsdesk::sending::SendJournal OpenJournal(const CommandRun& run);

// The campaign's NAME, which `campaign ACTION` needs; throws UsageError when it is blank.
const std::string& CampaignName(const CommandRun& run, const char* action);

// Throws UsageError, pointing at campaign list, when no campaign has that name.
smsdesk::sending::CampaignRecord FindCampaign(smsdesk::sending::CampaignStore& store, const std::string& name);

// Whose opt-out list this command line names: the endpoint and user name of its settings.
smsdesk::sending::OptOutAccount OptOutAccountOf(const CommandRun& run);

// Throws UsageError when the campaign was made for another endpoint or account than these.
void CheckCampaignAccount(const CommandRun& run, const smsdesk::sending::CampaignRecord& campaign,
                          const Credentials& account);

// The credit read to show beside a cost: a failed exchange leaves it out, but an account the
// service refuses goes no further. Says so on standard error and returns true then.
bool SaidCreditRefused(const CommandRun& run, const sms::Outcome<double>& credit);

nlohmann::json SummaryJson(const smsdesk::sending::CampaignRecord& campaign,
                           const smsdesk::sending::CampaignCounts& counts);
std::vector<std::pair<std::string, std::string>> SummaryFields(const smsdesk::sending::CampaignRecord& campaign,
                                                               const smsdesk::sending::CampaignCounts& counts);

}  // namespace cli
