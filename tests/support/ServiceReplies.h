// Replies shaped as the SMS service writes them, for the tests and benchmarks that read them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sms::testing {

// <{operation}Response xmlns="{the build's service namespace}">children</{operation}Response>
std::string ResponseElement(const std::string& operation, const std::string& children);

// <name>content</name>; the content is written as given (it may hold markup).
std::string Element(const std::string& name, const std::string& content);

// A serialized array: <name xmlns:a=... xmlns:i=...><a:{itemName}>item</a:...>...</name>.
std::string ArrayElement(const std::string& name, const std::string& itemName,
                         const std::vector<std::string>& items);

// The reply of an operation whose response element holds the given children.
std::string OperationReply(const std::string& operation, const std::vector<std::string>& children);

// The members of one MessageInfo record as the service writes them, in the alphabetical
// order that fixes their positions. An empty text gives an element without a child.
struct MessageMembers {
  std::string ActionDateTime = "2016-05-30T11:34:22.123";
  std::string Content = "سلام";
  std::string Count = "1";
  std::optional<std::string> Description;  // nullopt: written as i:nil="true"
  std::string Flash = "false";
  std::string IsRead = "true";
  std::string Lang = "FA";
  std::string MessageId = "1001";
  std::string MessageType = "Out";
  std::string MoneyIsRefunded = "false";
  std::string NotSent = "0";
  std::string Pages = "1";
  std::string Receiver = "09120000001";
  std::string Sender = "30001";
  std::string Sent = "1";
  std::string Status = "Pending";
  std::string Tariff = "12.5";
  std::string Title = "پیامک";
  std::string UserId = "7";
};

std::string MessageInfoElement(const MessageMembers& members);

// A GetBatchDelivery reply: the result, then the numbers and the states, as texts.
std::string GetBatchDeliveryReply(const std::string& result,
                                  const std::vector<std::string>& numbers,
                                  const std::vector<std::string>& states);

// A string array as the client writes it into a request: unlike the service's replies,
// it declares no instance namespace.
std::string RequestStringArray(const std::string& name, const std::vector<std::string>& items);

// A whole GetMessages reply carrying these records in order.
std::string GetMessagesReply(const std::vector<MessageMembers>& messages);

}  // namespace sms::testing
