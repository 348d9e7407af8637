// smsdesk-cli campaign new|run|status|list|report and opt-out add|remove|list: lists of any
// size sent in stored, resumable batches through the send journal.
#pragma once

#include "Commands.h"

namespace cli {

struct CommandDeclaration;

int RunCampaignCommand(const CommandRun& run);

// The declaration of the action the command line chose.
const CommandDeclaration& ChosenAction(const CommandRun& run);
int RunOptOutCommand(const CommandRun& run);

}  // namespace cli
