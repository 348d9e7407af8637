#include "CampaignCommands.h"

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignReportCommands.h"

namespace cli {

using namespace smsdesk::sending;

int RunCampaignCommand(const CommandRun& run) {
  try {
    switch (run.arguments.campaign.action) {
      case kCampaignNew: return RunCampaignNew(run);
      case kCampaignRun: return RunCampaignRun(run);
      case kCampaignStatus: return RunCampaignStatus(run);
      case kCampaignList: return RunCampaignList(run);
      case kCampaignReport: {
        SendJournal journal = OpenJournal(run);
        CampaignStore store(journal);
        return RunCampaignReport(run, journal, FindCampaign(store, CampaignName(run, "report")));
      }
      default: break;
    }
  } catch (const CampaignError& error) {
    throw UsageError(error.what());
  }
  throw UsageError("campaign needs one of new, run, status, report, list");
}

}  // namespace cli
