#include "DroppedExchanges.h"

namespace sandbox {

DroppedExchanges::DroppedExchanges(DropRates rates)
    : rates_(rates), random_(rates.seed ? *rates.seed : std::random_device{}()) {}

Drop DroppedExchanges::Choose() {
  if (!Any()) return Drop::None;
  std::lock_guard lock(mutex_);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  // Two draws every time, so a seed gives the same sequence whichever rates are set.
  const bool request = share(random_) < rates_.requests;
  const bool reply = share(random_) < rates_.replies;
  if (request) return Drop::Request;
  return reply ? Drop::Reply : Drop::None;
}

}  // namespace sandbox
