// The actions of smsdesk-cli campaign, one file each: RunCampaignNew runs `campaign new`,
// and so on. Report's, with new --from-report, are in CampaignReportCommands.h.
#pragma once

#include "Commands.h"

namespace cli {

int RunCampaignNew(const CommandRun& run);
int RunCampaignRun(const CommandRun& run);
int RunCampaignStatus(const CommandRun& run);
int RunCampaignList(const CommandRun& run);

}  // namespace cli
