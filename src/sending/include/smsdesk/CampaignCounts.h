// A campaign's recipients counted by where their batch stands, as every front door shows a
// campaign: how many went, were refused, wait, or may or may not have gone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>

namespace smsdesk::sending {

struct CampaignCounts {
  std::size_t recipients = 0, batches = 0, sent = 0, refused = 0, pending = 0, unknown = 0;

  // Nothing is left to send and nothing is in doubt.
  bool Finished() const { return pending == 0 && unknown == 0; }
};

// A batch a live program is sending may yet go either way, so it counts as unknown.
CampaignCounts CountsOf(const std::vector<CampaignBatch>& batches);

// The campaigns made for this endpoint, not cancelled, that have batches left to send or in doubt, oldest
// first. Throws JournalError.
std::vector<CampaignRecord> UnfinishedCampaigns(CampaignStore& store, const std::string& endpoint);

}  // namespace smsdesk::sending
