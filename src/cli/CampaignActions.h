// The actions of smsdesk-cli campaign and opt-out, one file each with its declaration (its
// own options) and its run: CampaignRunAction and RunCampaignRun are in CampaignRun.cpp, and
// so on. Report's, with new --from-report, are in CampaignReportCommands.cpp.
#pragma once

#include <cstdint>
#include <string>

#include <smsdesk/CampaignPlan.h>

#include "Commands.h"
#include "commands/CommandDeclaration.h"

namespace cli {

CommandDeclaration CampaignNewAction();
CommandDeclaration CampaignRunAction();
CommandDeclaration CampaignRunDueAction();
CommandDeclaration CampaignStatusAction();
CommandDeclaration CampaignListAction();
CommandDeclaration CampaignReportAction();
CommandDeclaration CampaignDeleteAction();
CommandDeclaration CampaignCancelAction();
CommandDeclaration HistoryPurgeAction();
CommandDeclaration OptOutAddAction();
CommandDeclaration OptOutRemoveAction();
CommandDeclaration OptOutListAction();
CommandDeclaration OptOutImportAction();
CommandDeclaration OptOutExportAction();

int RunCampaignNew(const CommandRun& run);
// new NAME2 --from-campaign NAME --unsent: NAME's refused and pending recipients planned anew.
int RunCampaignFromCampaign(const CommandRun& run);
int RunCampaignRun(const CommandRun& run);
int RunCampaignRunDue(const CommandRun& run);

// What a plan would send, checked before anything is stored; throws UsageError naming the
// recipient or the row.
void CheckPlanSendable(const smsdesk::sending::CampaignPlan& plan, const std::string& source, bool anyNumber,
                       std::int32_t partLimit);
// What campaign run would send now, beside the credit; it sends nothing.
int RunCampaignDryRun(const CommandRun& run);
// On a terminal, without --yes: the cost beside the credit, and the run only if the answer is
// yes. Without a terminal the run goes as it is.
int RunCampaignAfterAsking(const CommandRun& run);

int RunCampaignStatus(const CommandRun& run);
int RunCampaignList(const CommandRun& run);

}  // namespace cli
