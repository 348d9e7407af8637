/*
 * Builds the XML of service replies by plain string concatenation, from the inside out: single
 * elements are joined into arrays or records, OperationReply wraps those in a response element,
 * and SoapReply adds the envelope and the HTTP head. Texts are not escaped, so a caller passes
 * content that is already valid XML, or deliberately broken. The inner pieces use the prefixes a:
 * and i: without declaring them; the enclosing array or result element does that.
 */
#include "ServiceReplies.h"

#include "BuildValues.h"
#include "ScriptedServer.h"

namespace sms::testing {

namespace {
using build_values::kArraysNamespace;
// Inside message records the prefix a: stands for this namespace, while in arrays it stands for
// kArraysNamespace. Each enclosing element declares its own binding, so the two don't clash.
constexpr char kRecordNamespace[] = "http://schemas.datacontract.org/2004/07/SendService";
constexpr char kInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

std::string MemberElement(const std::string& name, const std::string& text) {
  return Element("a:" + name, text);
}
}  // namespace

// The namespace is declared as the default one, so children without a prefix, such as
// GetBatchDeliveryResult, belong to it too.
std::string ResponseElement(const std::string& operation, const std::string& children) {
  return "<" + operation + "Response xmlns=\"" + build_values::kServiceNamespace + "\">" +
         children + "</" + operation + "Response>";
}

std::string Element(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string ArrayElement(const std::string& name, const std::string& itemName,
                         const std::vector<std::string>& items) {
  // Left without its closing bracket, so that the empty and the filled form can share the same
  // declarations.
  const std::string start = "<" + name + " xmlns:a=\"" + kArraysNamespace + "\" xmlns:i=\"" +
                            kInstanceNamespace + "\"";
  if (items.empty()) return start + "/>";
  std::string element = start + ">";
  for (const std::string& item : items) element += Element("a:" + itemName, item);
  return element + "</" + name + ">";
}

std::string OperationReply(const std::string& operation, const std::vector<std::string>& children) {
  std::string joined;
  for (const std::string& child : children) joined += child;
  return SoapReply(ResponseElement(operation, joined));
}

std::string MessageInfoElement(const MessageMembers& m) {
  // A missing description becomes a nil element, whereas an empty string becomes an element with
  // nothing in it, so tests can tell a reader's handling of the two apart.
  const std::string description = m.Description ? MemberElement("Description", *m.Description)
                                                : R"(<a:Description i:nil="true"/>)";
  // The order of this concatenation is the order in the reply. A new member has to be inserted at
  // its alphabetical place, as Description is between Count and Flash.
  return "<a:MessageInfo>" + MemberElement("ActionDateTime", m.ActionDateTime) +
         MemberElement("Content", m.Content) + MemberElement("Count", m.Count) + description +
         MemberElement("Flash", m.Flash) + MemberElement("IsRead", m.IsRead) +
         MemberElement("Lang", m.Lang) + MemberElement("MessageId", m.MessageId) +
         MemberElement("MessageType", m.MessageType) +
         MemberElement("MoneyIsRefunded", m.MoneyIsRefunded) + MemberElement("NotSent", m.NotSent) +
         MemberElement("Pages", m.Pages) + MemberElement("Receiver", m.Receiver) +
         MemberElement("Sender", m.Sender) + MemberElement("Sent", m.Sent) +
         MemberElement("Status", m.Status) + MemberElement("Tariff", m.Tariff) +
         MemberElement("Title", m.Title) + MemberElement("UserId", m.UserId) + "</a:MessageInfo>";
}

std::string GetBatchDeliveryReply(const std::string& result,
                                  const std::vector<std::string>& numbers,
                                  const std::vector<std::string>& states) {
  // The two arrays are written independently and their sizes are not compared, so a test can ask
  // for 2 numbers with 1 state. States are texts, which also allows values that aren't integers.
  return OperationReply("GetBatchDelivery", {Element("GetBatchDeliveryResult", result),
                                             ArrayElement("numbers", "string", numbers),
                                             ArrayElement("deliveryStatus", "int", states)});
}

std::string RequestStringArray(const std::string& name, const std::vector<std::string>& items) {
  // With no items this yields a start and an end tag, not the self-closed form ArrayElement
  // writes.
  std::string xml = "<" + name + " xmlns:a=\"" + kArraysNamespace + "\">";
  for (const auto& item : items) xml += Element("a:string", item);
  return xml + "</" + name + ">";
}

std::string GetMessagesReply(const std::vector<MessageMembers>& messages) {
  const std::string start = std::string(R"(<GetMessagesResult xmlns:a=")") + kRecordNamespace +
                            R"(" xmlns:i=")" + kInstanceNamespace + "\"";
  // An empty list still yields the result element, self-closed and with both namespaces declared.
  if (messages.empty()) return OperationReply("GetMessages", {start + "/>"});
  std::string records;
  for (const MessageMembers& message : messages) records += MessageInfoElement(message);
  return OperationReply("GetMessages", {start + ">" + records + "</GetMessagesResult>"});
}

}  // namespace sms::testing
