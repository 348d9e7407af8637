// The values the service's operations take and give.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sms {

// A local calendar date-time (the machine's wall clock), millisecond resolution.
using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;

// An empty checked argument; what() is the Persian message in UTF-8.
class ServiceArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

using ArrayOfString = std::vector<std::string>;
using ArrayOfInteger = std::vector<std::int32_t>;

// One listed message, fields in the order the service client declares them.
struct TMessageInfoRec {
  std::int32_t MessageId = 0;
  std::int32_t UserId = 0;
  double Tariff = 0.0;
  std::string Content;
  LocalDateTime ActionDateTime{};
  std::int32_t MessageType = 0;
  std::string Sender;
  std::string Receiver;
  bool Flash = false;
  std::int32_t Pages = 0;
  std::int32_t Lang = 0;
  std::int32_t Status = 0;
  std::string Title;
  std::int32_t Count = 0;
  std::int32_t Sent = 0;
  std::string Description;
  std::int32_t NotSent = 0;
  bool MoneyIsRefunded = false;
  bool IsRead = false;

  friend bool operator==(const TMessageInfoRec&, const TMessageInfoRec&) = default;
};

using ArrayOfMessageInfoRec = std::vector<TMessageInfoRec>;

}  // namespace sms
