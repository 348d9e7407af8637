// Where and how the service is reached, and what a reply may take.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace sms {

inline constexpr std::size_t kDefaultMaxReplyBytes = 64u * 1024u * 1024u;
inline constexpr std::size_t kDefaultMaxReplyHeadBytes = 64u * 1024u;
inline constexpr std::size_t kDefaultMaxReplyMemory = 128u * 1024u * 1024u;

struct ServiceSettings {
  std::string endpointUrl;
  std::string serviceNamespace;
  std::string arraysNamespace;
  std::chrono::milliseconds connectTimeout;
  std::chrono::milliseconds replyTimeout;  // for the whole reply, from the first byte sent
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
  std::size_t maxReplyHeadBytes = kDefaultMaxReplyHeadBytes;  // the status line and header fields
  // What a reply may take once read: its parsed tree and the records a listing makes of it.
  std::size_t maxReplyMemory = kDefaultMaxReplyMemory;
  std::string trustedCaFile;  // one more CA for https:// endpoints; empty: the system store only
  // Off: every call is an HTTP/1.0 request on a connection of its own. On: HTTP/1.1, and a
  // client keeps each connection whose reply was framed by Content-Length for its next call.
  bool keepAlive = false;
};

// The values the library was built with: the endpoint, the namespaces, the timeouts.
ServiceSettings BuiltInServiceSettings();

// Shown each exchange's request and reply, head and body, with every password masked.
using ExchangeTrace = std::function<void(const std::string& text)>;

}  // namespace sms
