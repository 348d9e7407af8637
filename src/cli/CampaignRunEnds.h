// How a campaign run is asked for and how it ends, as campaign run and campaign run-due say it.
#pragma once

#include <string>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignRun.h>

#include "Commands.h"

namespace cli {

// --rate, --parallel and the settings' looks at the service's list.
smsdesk::sending::CampaignRunOptions RunOptionsOf(const CommandRun& run);

// A run's exit status, and what standard error says of it.
struct RunEnd {
  int status = kAccepted;
  std::string why;  // empty when every batch was taken
};

// Throws UsageError when another program runs the campaign.
RunEnd EndOf(const smsdesk::sending::CampaignRunResult& result, const smsdesk::sending::CampaignCounts& counts,
             const std::string& name);

}  // namespace cli
