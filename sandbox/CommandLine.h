// The options of the smsdesk-sandbox program.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DroppedExchanges.h"

namespace sandbox {

// The range each option accepts: beyond it a value is a typo, or overflows the clock or a timer.
inline constexpr double kMinTimeScale = 0.001;
inline constexpr double kMaxTimeScale = 1e6;
inline constexpr double kMinTimeoutSeconds = 0.01;
inline constexpr double kMaxTimeoutSeconds = 3600;
inline constexpr double kMaxClockOffsetMinutes = 525600;  // a year either way

struct SandboxOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8731;
  std::filesystem::path accountsFile;
  double timeScale = 1;
  std::chrono::milliseconds clockOffset{0};  // the service's clock less the real time
  bool maintenance = false;
  double dropRequests = 0;  // share of SendBatchSms requests closed without being acted on
  double dropReplies = 0;   // share acted on and then closed without the reply
  std::optional<std::uint64_t> seed;
  double replyRate = 0;  // share of recipients that answer a delivered message
  std::int32_t pageLimit = 1000;  // records a GetMessages call lists at most
  std::int32_t failListing = 0;   // the GetMessages request, from 1, answered with 500 once; 0: none
  double failAfterActing = 0;  // share acted on and then answered as failAs says
  FailAs failAs = FailAs::Http500;
  std::chrono::milliseconds idleTimeout{10000};
  std::chrono::milliseconds requestTimeout{60000};
  std::filesystem::path tlsCertificate;  // both empty: plain HTTP
  std::filesystem::path tlsKey;
  bool help = false;
  bool hashPassword = false;  // print the accounts-file line for a password read from standard input
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments without the program name. Throws UsageError on anything it cannot use.
SandboxOptions ParseCommandLine(const std::vector<std::string>& arguments);

// What to tell the user about listening on host (an IP address) before serving anything:
// nothing on a loopback address; a warning on any other, which the network can reach.
std::optional<std::string> ExposureWarning(const std::string& host);

extern const char kUsage[];

}  // namespace sandbox
