#include "CampaignCommands.h"

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "CommandLine.h"

namespace cli {

using namespace smsdesk::sending;

const CommandDeclaration& ChosenAction(const CommandRun& run) {
  return *FindAction(DeclarationOf(run.arguments.command), run.arguments.action);
}

int RunCampaignCommand(const CommandRun& run) {
  try {
    return ChosenAction(run).run(run);
  } catch (const CampaignError& error) {
    throw UsageError(error.what());
  }
}

}  // namespace cli
