// How fast a campaign run goes and how long it has left, from its progress: the same figures
// whichever front door shows them.
#pragma once

#include <chrono>
#include <optional>

#include <smsdesk/CampaignRun.h>

namespace smsdesk::sending {

struct CampaignPace {
  double batchesPerMinute = 0;                // of this run; 0 before a batch is done
  std::optional<std::chrono::seconds> left;  // none while there is no rate to go by
};

CampaignPace PaceOf(const CampaignProgress& progress);

}  // namespace smsdesk::sending
