#include "DroppedExchanges.h"

namespace sandbox {

DroppedExchanges::DroppedExchanges(DropRates rates)
    : rates_(rates), random_(rates.seed ? *rates.seed : std::random_device{}()) {}

Drop DroppedExchanges::Choose() {
  if (!Any()) return Drop::None;
  std::lock_guard lock(mutex_);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  // Two draws every time, so a seed gives the same sequence whichever drop rates are set; a
  // third only with failures after acting, so the runs of a seed without them stay as they were.
  const bool request = share(random_) < rates_.requests;
  const bool reply = share(random_) < rates_.replies;
  const bool fail = rates_.failAfterActing > 0 && share(random_) < rates_.failAfterActing;
  if (request) return Drop::Request;
  if (reply) return Drop::Reply;
  return fail ? Drop::FailAfterActing : Drop::None;
}

}  // namespace sandbox
