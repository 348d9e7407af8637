// What campaign new shows of its plan: as JSON on standard output, or as fields there and
// the rows it leaves out on standard error.
#pragma once

#include <string>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/Outcome.h>

#include "Commands.h"

namespace cli {

// credit: what the account has, or the failure that kept it unread.
void PrintPlan(const CommandRun& run, const std::string& name, const std::string& source,
               const smsdesk::sending::CampaignPlan& plan, const sms::Outcome<double>& credit,
               const smsdesk::sending::CampaignSchedule& schedule = {});

}  // namespace cli
