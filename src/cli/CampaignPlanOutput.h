// What campaign new shows of its plan: as JSON on standard output, or as fields there and
// the rows it leaves out on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/Outcome.h>

#include "Commands.h"

namespace cli {

// Each batch's recipients and cost in parts, in the order a run sends them.
std::vector<std::pair<std::size_t, std::size_t>> BatchCosts(const smsdesk::sending::CampaignPlan& plan);

// What the credit pays for of batches (recipients, parts) sent in order, each whole or not at
// all, a part costing one.
struct CreditCoverage {
  std::size_t recipients = 0, parts = 0, coveredRecipients = 0, coveredParts = 0;
};
CreditCoverage CoverageOf(double credit, const std::vector<std::pair<std::size_t, std::size_t>>& batches);

// "the credit of 4000 covers 4000 of the 5000 recipients (4000 of the 5000 SMS parts)"
std::string CreditCovers(double credit, const std::vector<std::pair<std::size_t, std::size_t>>& batches);

// credit: what the account has, or the failure that kept it unread.
void PrintPlan(const CommandRun& run, const std::string& name, const std::string& source,
               const smsdesk::sending::CampaignPlan& plan, const sms::Outcome<double>& credit,
               const smsdesk::sending::CampaignSchedule& schedule = {});

}  // namespace cli
