#include "CampaignPace.h"

#include <cmath>

namespace smsdesk::sending {

CampaignPace PaceOf(const CampaignProgress& progress) {
  CampaignPace pace;
  const double minutes = std::chrono::duration<double>(progress.elapsed).count() / 60;
  if (minutes <= 0) return pace;
  pace.batchesPerMinute = static_cast<double>(progress.batchesThisRun) / minutes;
  if (pace.batchesPerMinute > 0) {
    const double remaining =
        static_cast<double>(progress.batches - progress.batchesDone) / pace.batchesPerMinute * 60;
    pace.left = std::chrono::seconds(std::lround(remaining));
  }
  return pace;
}

}  // namespace smsdesk::sending
