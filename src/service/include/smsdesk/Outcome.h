// What one call to the service gives: the value it asked for, or why the exchange failed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace sms {

// Why an exchange failed. A reply the service gave, a refusal code included, is never one.
enum class FailureKind {
  NameLookup,       // the endpoint's host name did not resolve
  Connect,          // no connection (refused, unreachable, or an endpoint that cannot be
                    // reached at all), or the connection broke
  Tls,              // the handshake, the certificate, or the TLS stream
  TimedOut,         // a connect or reply timeout ran out
  HttpStatus,       // a reply whose status is not 2xx
  NotServiceReply,  // not HTTP, not XML, or not shaped and valued as the service's reply
  TooLarge,         // the reply passed a size or memory limit
  Abandoned,        // the caller asked the call to stop
};

// "name-lookup", "connect", "tls", "timed-out", "http-status", "not-service-reply",
// "too-large", "abandoned": stable names for logs and documents.
std::string_view FailureKindName(FailureKind kind);

struct Failure {
  FailureKind kind;
  std::string detail;  // one technical line; never a password
  // The request reached the service in full, so the service may have acted on it, whatever
  // came back (or did not): an error status, a reply that is not the service's, over a
  // limit or cut off, a timeout, an abandoned call. When false, it surely did not: the name
  // did not resolve, no connection or handshake, or the request's last byte never went.
  // When true the detail ends "; the request was sent in full" (and, for a send, the
  // warning below); when false it never does.
  bool requestSentInFull = false;
  // The reply was the service's, and part of the value had been read from it (a send's
  // batch id, a delivery report's code, the first listed messages) when it broke off.
  bool valueReadInPart = false;

  friend bool operator==(const Failure&, const Failure&) = default;
};

// Ends the detail of a send's failure that came once its request had gone out in full.
inline constexpr char kBatchMayHaveBeenAccepted[] =
    "the batch may have been accepted: check the sent messages before sending it again";

// The value of a call, or its failure.
template <class T>
class Outcome {
 public:
  Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  // True when it holds the value.
  explicit operator bool() const { return state_.index() == 0; }

  // Only when it holds the value (std::bad_variant_access otherwise).
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // Only when it holds a failure (std::bad_variant_access otherwise).
  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace sms
