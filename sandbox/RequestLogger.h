// Writes one line per answered request: time, operation, user name and result.
#pragma once

#include <mutex>
#include <ostream>

#include "Clock.h"
#include "SoapEndpoint.h"

namespace sandbox {

class RequestLogger {
 public:
  RequestLogger(std::ostream& out, const Clock& clock) : out_(out), clock_(clock) {}
  void Write(const EndpointAnswer& answer);

 private:
  std::ostream& out_;
  const Clock& clock_;
  std::mutex mutex_;  // lines from different connections must not interleave
};

}  // namespace sandbox
