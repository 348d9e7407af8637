// What campaign new shows of its plan: as JSON on standard output, or as fields there and
// the rows it leaves out on standard error.
#pragma once

#include <cstddef>
#include <optional>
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
// What is shown beside the plan. credit: what the account has, or the failure that kept it
// unread; secondsPerRequest: how long the credit call took, when it was made.
struct PlanSurroundings {
  std::size_t headerRow = 0;
  sms::Outcome<double> credit;
  std::optional<double> secondsPerRequest;
  smsdesk::sending::CampaignSchedule schedule = {};
};

void PrintPlan(const CommandRun& run, const std::string& name, const std::string& source,
               const smsdesk::sending::CampaignPlan& plan, const PlanSurroundings& around);

// How long sending the requests may take: rounds of --parallel calls, each as long as one
// request, and no faster than --rate allows. Nothing without a request's time.
std::optional<double> EstimatedSeconds(std::size_t requests, std::optional<double> secondsPerRequest,
                                       int parallel, int ratePerMinute);

// "about 4 min", for an estimate.
std::string RoughDuration(double seconds);

}  // namespace cli
