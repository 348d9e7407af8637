// The actions of smsdesk-cli campaign and opt-out, one file each with its declaration (its
// own options) and its run: CampaignRunAction and RunCampaignRun are in CampaignRun.cpp, and
// so on. Report's, with new --from-report, are in CampaignReportCommands.cpp.
#pragma once

#include "Commands.h"
#include "commands/CommandDeclaration.h"

namespace cli {

CommandDeclaration CampaignNewAction();
CommandDeclaration CampaignRunAction();
CommandDeclaration CampaignStatusAction();
CommandDeclaration CampaignListAction();
CommandDeclaration CampaignReportAction();
CommandDeclaration OptOutAddAction();
CommandDeclaration OptOutRemoveAction();
CommandDeclaration OptOutListAction();

int RunCampaignNew(const CommandRun& run);
int RunCampaignRun(const CommandRun& run);
// What campaign run would send now, beside the credit; it sends nothing.
int RunCampaignDryRun(const CommandRun& run);
int RunCampaignStatus(const CommandRun& run);
int RunCampaignList(const CommandRun& run);

}  // namespace cli
