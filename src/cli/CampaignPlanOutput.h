// What campaign new shows of its plan: as JSON on standard output, or as fields there and
// the rows it leaves out on standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/Outcome.h>

#include "Commands.h"

namespace cli {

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
