// A failure inside the guarded region of an exchange: transport, HTTP status,
// parsing, a missing node or a refused conversion. The call that runs the exchange
// turns it into its Failure.
#pragma once

#include <stdexcept>
#include <string>

#include <smsdesk/Outcome.h>

namespace sms {

// The detail of an exchange its caller asked to stop.
inline constexpr char kAbandoned[] = "the call was abandoned";

class ExchangeFailure : public std::runtime_error {
 public:
  // what(): one technical line, the detail of the failure.
  ExchangeFailure(FailureKind kind, const std::string& detail, bool requestSentInFull = false)
      : std::runtime_error(detail),
        kind_(kind),
        requestSentInFull_(requestSentInFull) {}

  FailureKind kind() const { return kind_; }

  // The request went out in full but no complete reply came.
  bool requestSentInFull() const { return requestSentInFull_; }

  Failure AsFailure() const { return {kind_, what(), requestSentInFull_}; }

 private:
  FailureKind kind_;
  bool requestSentInFull_;
};

inline ExchangeFailure AbandonedFailure() {
  return ExchangeFailure(FailureKind::Abandoned, kAbandoned);
}

// A reply whose status is not 2xx. It keeps the body so the layer that knows the body's
// language can say more than the status does.
class HttpStatusFailure : public ExchangeFailure {
 public:
  HttpStatusFailure(const std::string& detail, unsigned status, std::string body)
      : ExchangeFailure(FailureKind::HttpStatus, detail), status_(status), body_(std::move(body)) {}

  unsigned status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  unsigned status_;
  std::string body_;
};

}  // namespace sms
