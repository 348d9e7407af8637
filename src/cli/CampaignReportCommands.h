// smsdesk-cli campaign report, and campaign new --from-report: who got a campaign's message,
// with totals and files to hand on, and a new campaign of those it failed to reach.
#pragma once

#include <string>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "Commands.h"

namespace cli {

int RunCampaignReport(const CommandRun& run, smsdesk::sending::SendJournal& journal,
                      const smsdesk::sending::CampaignRecord& campaign);

// The recipients of campaign `from` whose final state is one of --states, as a new campaign
// named `name` with the same sender, texts and fields.
int RunCampaignFromReport(const CommandRun& run, smsdesk::sending::SendJournal& journal,
                          const std::string& name, const smsdesk::sending::CampaignRecord& from);

// "2,4,6,8" as --states gives it; throws UsageError for anything but final state codes.
std::set<std::int32_t> FinalStatesOption(const std::string& text);

}  // namespace cli
