// One message as the service lists it, sent or received.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Clock.h"

namespace sandbox {

// The numbers are the codes of the message types asked for in a listing.
enum class MessageType : std::int32_t { In = 1, Out = 2, Schedule = 3 };
enum class MessageLang { FA, EN };
enum class MessageStatus { Pending, WaitForSend, NotSent };

struct MessageRecord {
  std::int32_t messageId = 0;
  std::int32_t userId = 0;
  double tariff = 0;
  std::string content;
  TimePoint actionTime;
  MessageType type = MessageType::In;
  std::string sender;
  std::string receiver;
  bool flash = false;
  std::int32_t pages = 1;
  MessageLang lang = MessageLang::FA;
  MessageStatus status = MessageStatus::Pending;
  std::string title;
  std::int32_t count = 1;
  std::int32_t sent = 0;
  std::optional<std::string> description;
  std::int32_t notSent = 0;
  bool moneyIsRefunded = false;
  bool isRead = false;
};

}  // namespace sandbox
