// What campaign new shows of its plan: as JSON on standard output, or as fields there and
// the rows it leaves out on standard error.
#pragma once

#include <optional>
#include <string>

#include <smsdesk/CampaignPlan.h>

#include "Commands.h"

namespace cli {

// credit: what the account has, or creditFailure says why it could not be read.
void PrintPlan(const CommandRun& run, const std::string& name, const std::string& source,
               const smsdesk::sending::CampaignPlan& plan, const std::optional<double>& credit,
               const std::string& creditFailure);

}  // namespace cli
