#include <smsdesk/Outcome.h>

namespace sms {

std::string_view FailureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::NameLookup: return "name-lookup";
    case FailureKind::Connect: return "connect";
    case FailureKind::Tls: return "tls";
    case FailureKind::TimedOut: return "timed-out";
    case FailureKind::HttpStatus: return "http-status";
    case FailureKind::NotServiceReply: return "not-service-reply";
    case FailureKind::TooLarge: return "too-large";
    case FailureKind::Abandoned: return "abandoned";
  }
  return "unknown";
}

}  // namespace sms
