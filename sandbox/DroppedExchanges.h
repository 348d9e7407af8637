// Lost replies on purpose: for a share of SendBatchSms requests the connection is closed with
// no answer, either before the batch is acted on or after. What a client must survive when a
// network drops a reply; the seed makes a run repeatable.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace sandbox {

struct DropRates {
  double requests = 0;  // read in full, then closed without doing anything
  double replies = 0;   // done, then closed without the reply
  std::optional<std::uint64_t> seed;  // none: a different choice every run
};

enum class Drop { None, Request, Reply };

class DroppedExchanges {
 public:
  explicit DroppedExchanges(DropRates rates);
  bool Any() const { return rates_.requests > 0 || rates_.replies > 0; }
  // One choice per SendBatchSms request, safe from any server thread.
  Drop Choose();

 private:
  const DropRates rates_;
  std::mutex mutex_;
  std::mt19937_64 random_;
};

}  // namespace sandbox
