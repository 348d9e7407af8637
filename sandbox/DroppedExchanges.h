// Lost and broken replies on purpose: for a share of SendBatchSms requests the connection is
// closed with no answer, either before the batch is acted on or after; for another share the
// batch is acted on and the answer is not the service's (an error status, a proxy's page, a
// reply over the client's limit, a reply cut off). What a client must survive when a network
// or a proxy breaks a reply; the seed makes a run repeatable.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace sandbox {

// What is answered in place of the service's reply to a batch acted on.
enum class FailAs {
  Http500,   // 500 with a server's HTML error page
  Html,      // 200 with a proxy's HTML page
  Oversize,  // a head announcing a body far over any client's cap, then the connection closed
  Cut,       // the reply's head and half its body, then the connection closed
};

struct DropRates {
  double requests = 0;  // read in full, then closed without doing anything
  double replies = 0;   // done, then closed without the reply
  std::optional<std::uint64_t> seed;  // none: a different choice every run
  double failAfterActing = 0;  // done, then answered as failAs says
  FailAs failAs = FailAs::Http500;
};

enum class Drop { None, Request, Reply, FailAfterActing };

class DroppedExchanges {
 public:
  explicit DroppedExchanges(DropRates rates);
  bool Any() const { return rates_.requests > 0 || rates_.replies > 0 || rates_.failAfterActing > 0; }
  FailAs FailsAs() const { return rates_.failAs; }
  // One choice per SendBatchSms request, safe from any server thread.
  Drop Choose();

 private:
  const DropRates rates_;
  std::mutex mutex_;
  std::mt19937_64 random_;
};

}  // namespace sandbox
