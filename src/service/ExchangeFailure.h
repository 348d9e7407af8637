// A failure inside the guarded region of an exchange: transport, HTTP status,
// parsing, a missing node or a refused conversion. The operation that runs the
// exchange turns it into the failure notice and its failure value.
#pragma once

#include <stdexcept>

namespace sms {

class ExchangeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // what(): a technical detail, never shown
};

}  // namespace sms
