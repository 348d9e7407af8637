// A failure inside the guarded region of an exchange: transport, HTTP status,
// parsing, a missing node or a refused conversion. The call that runs the exchange
// turns it into its Failure.
#pragma once

#include <exception>
#include <string>

#include <smsdesk/Outcome.h>

namespace sms {

// The detail of an exchange its caller asked to stop.
inline constexpr char kAbandoned[] = "the call was abandoned";

// Ends the detail of every failure that came once the request had gone out in full: one
// wording for every such failure, whatever its kind.
inline constexpr char kRequestSentInFull[] = "; the request was sent in full";

class ExchangeFailure : public std::exception {
 public:
  // cause: one technical line saying why. With requestSentInFull, what() adds that the
  // request went out in full.
  ExchangeFailure(FailureKind kind, const std::string& cause, bool requestSentInFull = false)
      : kind_(kind), cause_(cause), text_(cause) {
    if (requestSentInFull) MarkRequestSentInFull();
  }

  // The cause, and whether the request went out in full.
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Cause() const { return cause_; }

  FailureKind kind() const { return kind_; }

  // The request went out in full, so the service may have acted on it whatever came back.
  bool requestSentInFull() const { return requestSentInFull_; }

  // Once the request's last byte is out, every failure is one after it; marking twice is once.
  void MarkRequestSentInFull() {
    if (requestSentInFull_) return;
    requestSentInFull_ = true;
    text_ = cause_ + kRequestSentInFull;
  }

  Failure AsFailure() const { return {kind_, text_, requestSentInFull_}; }

 private:
  FailureKind kind_;
  std::string cause_;
  std::string text_;
  bool requestSentInFull_ = false;
};

inline ExchangeFailure AbandonedFailure() {
  return ExchangeFailure(FailureKind::Abandoned, kAbandoned);
}

// A failure found in a reply the service gave: the request had gone out in full.
inline ExchangeFailure ReplyFailure(FailureKind kind, const std::string& cause) {
  return ExchangeFailure(kind, cause, true);
}

// A reply whose status is not 2xx. It keeps the body so the layer that knows the body's
// language can say more than the status does.
class HttpStatusFailure : public ExchangeFailure {
 public:
  HttpStatusFailure(const std::string& detail, unsigned status, std::string body)
      : ExchangeFailure(FailureKind::HttpStatus, detail, true), status_(status), body_(std::move(body)) {}

  unsigned status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  unsigned status_;
  std::string body_;
};

}  // namespace sms
