// The replies of the five operations, written the way the service writes them:
// prefix s for the envelope, no whitespace between elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DeliveryProgress.h"
#include "MessageRecord.h"

namespace sandbox {

std::string CreditReply(double credit);
std::string InboxCountReply(std::int32_t count);
std::string SendBatchSmsReply(std::int32_t result, std::int32_t batchSmsId);
std::string BatchDeliveryReply(DeliveryResult result, const std::vector<std::string>& numbers,
                               const std::vector<DeliveryState>& states);
std::string MessagesReply(const std::vector<MessageRecord>& messages);

// Sent with HTTP 500 when a request cannot be acted on.
std::string FaultReply(std::string_view faultString);

// Text escaped for element content and attribute values; a carriage return is kept as a character reference
// because a parser would otherwise fold CR LF into LF. Whatever is not an XML character in UTF-8
// (a stray byte, a control character, a surrogate) becomes U+FFFD, so the reply is always well-formed
// whatever bytes a client sent in its headers.
std::string EscapeXml(std::string_view text);

// Doubles in the shortest form that reads back the same, with "." whatever the locale:
// 1234.5, 100000, 1E+15.
std::string DoubleText(double value);

}  // namespace sandbox
