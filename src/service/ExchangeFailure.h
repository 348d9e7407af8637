// A failure inside the guarded region of an exchange: transport, HTTP status,
// parsing, a missing node or a refused conversion. The operation that runs the
// exchange turns it into the failure notice and its failure value.
#pragma once

#include <stdexcept>

namespace sms {

// The detail of an exchange its caller asked to stop.
inline constexpr char kAbandoned[] = "the call was abandoned";

class ExchangeFailure : public std::runtime_error {
 public:
  // what(): one technical line, the detail of the failure report.
  explicit ExchangeFailure(const std::string& detail, bool requestSentWithoutReply = false)
      : std::runtime_error(detail), requestSentWithoutReply_(requestSentWithoutReply) {}

  // The request went out in full but no complete reply came.
  bool requestSentWithoutReply() const { return requestSentWithoutReply_; }

 private:
  bool requestSentWithoutReply_;
};

}  // namespace sms
