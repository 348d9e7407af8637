// When a reply says the service wrote it, on the service's own clock (its HTTP Date header),
// beside when this machine read it: one reading of how far the two clocks are apart.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace sms {

struct ReplyDate {
  std::chrono::sys_seconds serviceTime;                          // the Date header, UTC
  std::chrono::sys_time<std::chrono::milliseconds> receivedAt;  // this machine's UTC, at the head

  // The service's clock less this machine's; the header counts whole seconds, so within a
  // second and the time the reply took.
  std::chrono::milliseconds Offset() const { return serviceTime - receivedAt; }

  friend bool operator==(const ReplyDate&, const ReplyDate&) = default;
};

// An HTTP date: IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") or either obsolete form a
// recipient must still read (RFC 850, asctime). Empty for anything else.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

}  // namespace sms
