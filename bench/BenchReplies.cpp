/*
 * Fills messages from their index and passes them to the service's reply builders.
 */
#include "BenchReplies.h"

#include <vector>

#include "ServiceReplies.h"

namespace bench {

std::string MessagesReply(std::size_t count) {
  std::vector<sms::testing::MessageMembers> messages(count);
  // Message 5 gets id 1005, receiver 09121000005 and no description; message 6 gets one, as 6
  // divides by 3.
  for (std::size_t i = 0; i < count; ++i) {
    messages[i].MessageId = std::to_string(1000 + i);
    messages[i].Receiver = "0912" + std::to_string(1000000 + i);
    messages[i].Content = "پیام آزمایشی شماره " + std::to_string(i);
    if (i % 3 == 0) messages[i].Description = "توضیح " + std::to_string(i);
  }
  return sms::testing::GetMessagesReply(messages);
}

std::string CreditReply() {
  return sms::testing::OperationReply(
      "GetCredit", {sms::testing::Element("GetCreditResult", "1234.5")});
}

}  // namespace bench
