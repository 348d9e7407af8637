/*
 * Adds up a campaign's recipients by the state of their batches, and uses those counts to find the
 * campaigns of one endpoint that still have work left.
 */
#include "CampaignCounts.h"

namespace smsdesk::sending {

CampaignCounts CountsOf(const std::vector<CampaignBatch>& batches) {
  CampaignCounts counts;
  for (const CampaignBatch& batch : batches) {
    const std::size_t size = batch.recipients.size();
    counts.recipients += size;
    ++counts.batches;
    switch (batch.state) {
      case CampaignBatchState::Sent: counts.sent += size; break;
      case CampaignBatchState::Refused: counts.refused += size; break;
      case CampaignBatchState::Pending: counts.pending += size; break;
      // A batch still marked as sending has no known result, so its recipients count as unknown.
      case CampaignBatchState::Sending:
      case CampaignBatchState::Unknown: counts.unknown += size; break;
    }
  }
  return counts;
}

std::vector<CampaignRecord> UnfinishedCampaigns(CampaignStore& store, const std::string& endpoint) {
  std::vector<CampaignRecord> unfinished;
  for (CampaignRecord& campaign : store.All()) {
    // The batches are read last, only for campaigns of this endpoint that were not cancelled.
    if (campaign.endpoint == endpoint && !campaign.cancelledUtc && !CountsOf(store.Batches(campaign.id)).Finished()) {
      unfinished.push_back(std::move(campaign));
    }
  }
  return unfinished;
}

}  // namespace smsdesk::sending
