/*
 * Builds the replies as XML text by joining strings from the inside out: values are written as
 * text, wrapped in elements, and placed in the SOAP envelope by Response or FaultReply. No XML
 * library checks the nesting or escapes anything, so text that is not fixed or numeric has to pass
 * through EscapeXml on its way in. EscapeXml also replaces bytes that XML cannot carry, so that
 * one bad character does not make the whole reply unreadable. The prefixes a and i work only
 * inside an element that declares them.
 */
#include "SoapReply.h"

#include <charconv>
#include <cmath>

#include "Clock.h"
#include "Namespaces.h"

namespace sandbox {
namespace {

// Puts the content in as it is, which lets elements be nested; plain text belongs in TextElement,
// or its < and & would be read as markup.
std::string Element(std::string_view name, std::string_view escapedContent) {
  return "<" + std::string(name) + ">" + std::string(escapedContent) + "</" + std::string(name) + ">";
}

std::string TextElement(std::string_view name, std::string_view text) { return Element(name, EscapeXml(text)); }

std::string BoolText(bool value) { return value ? "true" : "false"; }

std::string Envelope(std::string_view content) {
  return std::string("<s:Envelope xmlns:s=\"") + kSoapEnvelopeNamespace + "\"><s:Body>" + std::string(content) +
         "</s:Body></s:Envelope>";
}

// The response element holds the return value first, then the out parameters.
std::string Response(std::string_view operation, std::string_view resultAndOutParameters) {
  const std::string name = std::string(operation) + "Response";
  // The namespace is declared as the default one, so children without a prefix, such as
  // GetCreditResult, belong to it too.
  return Envelope("<" + name + " xmlns=\"" + kServiceNamespace + "\">" + std::string(resultAndOutParameters) +
                  "</" + name + ">");
}

// Declares the prefix a that the items use. Without items the element is still written, just
// empty.
std::string ArrayElement(std::string_view name, std::string_view items) {
  return "<" + std::string(name) + " xmlns:a=\"" + kArraysNamespace + "\" xmlns:i=\"" + kSchemaInstanceNamespace +
         "\">" + std::string(items) + "</" + std::string(name) + ">";
}

std::string_view TypeName(MessageType type) {
  switch (type) {
    case MessageType::In: return "In";
    case MessageType::Out: return "Out";
    case MessageType::Schedule: return "Schedule";
  }
  // Reached only by a value outside the enum, since the switch has no default and names each case
  // it knows.
  return "In";
}

std::string_view LangName(MessageLang lang) { return lang == MessageLang::FA ? "FA" : "EN"; }

std::string_view StatusName(MessageStatus status) {
  switch (status) {
    case MessageStatus::Pending: return "Pending";
    case MessageStatus::WaitForSend: return "WaitForSend";
    case MessageStatus::NotSent: return "NotSent";
  }
  return "Pending";
}

// Members in the alphabetical order of their names, which fixes their positions.
std::string MessageElement(const MessageRecord& m) {
  std::string members;
  members += TextElement("a:ActionDateTime", ServiceDateTimeText(m.actionTime));
  members += TextElement("a:Content", m.content);
  members += TextElement("a:Count", std::to_string(m.count));
  // A missing description is written as nil, which a reader can tell from an empty one, written as
  // an element without content. The prefix i comes from the element that MessagesReply puts around
  // the list.
  members += m.description ? TextElement("a:Description", *m.description) : "<a:Description i:nil=\"true\"/>";
  members += TextElement("a:Flash", BoolText(m.flash));
  members += TextElement("a:IsRead", BoolText(m.isRead));
  members += TextElement("a:Lang", LangName(m.lang));
  members += TextElement("a:MessageId", std::to_string(m.messageId));
  members += TextElement("a:MessageType", TypeName(m.type));
  members += TextElement("a:MoneyIsRefunded", BoolText(m.moneyIsRefunded));
  members += TextElement("a:NotSent", std::to_string(m.notSent));
  members += TextElement("a:Pages", std::to_string(m.pages));
  members += TextElement("a:Receiver", m.receiver);
  members += TextElement("a:Sender", m.sender);
  members += TextElement("a:Sent", std::to_string(m.sent));
  members += TextElement("a:Status", StatusName(m.status));
  members += TextElement("a:Tariff", DoubleText(m.tariff));
  members += TextElement("a:Title", m.title);
  members += TextElement("a:UserId", std::to_string(m.userId));
  return Element("a:MessageInfo", members);
}

}  // namespace

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of text that encodes a character XML
// allows, or 0. Overlong forms, surrogates, code points past U+10FFFF, U+FFFE, U+FFFF and the C0
// controls other than tab, line feed and carriage return are all 0.
std::size_t XmlCharacterLength(std::string_view text) {
  // The cast matters where char is signed: a byte such as 0xD9 would be negative and pass the test
  // for ASCII below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so text must not be empty; the loop in EscapeXml sees to that.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  // F8 to FF lead no sequence at all; their low bits would otherwise pass for a code point.
  const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // Covers a continuation byte in the leading place and a sequence cut off by the end of the text,
  // so the loop below never reads past it.
  if (length == 0 || text.size() < length) return 0;
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits. For D9 BE the lead gives 0x19, shifted to 0x640, and BE
    // adds 0x3E, which makes U+067E.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by the length. C0 80 decodes to 0,
  // below the 0x80 for two bytes, and is refused as overlong.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

std::string EscapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = XmlCharacterLength(text);
    if (length == 0) {
      escaped += kReplacementCharacter;
      // Moves on by one byte only, so that a good character right after a broken one is not lost.
      // A three-byte sequence cut off after two bytes therefore gives two replacement characters.
      text.remove_prefix(1);
      continue;
    }
    // Looking at the first byte is enough: the characters handled here are ASCII, and no longer
    // sequence starts with an ASCII byte.
    switch (text.front()) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      // An XML parser turns a bare carriage return into a line feed; written as a reference it
      // reaches the client unchanged.
      case '\r': escaped += "&#xD;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return escaped;
}

std::string DoubleText(double value) {
  // Plain digits in the everyday range, as the service writes them; an exponent only beyond it.
  const double magnitude = std::fabs(value);
  // So 0.1 stays "0.1" while 1e15 becomes "1E+15". Zero needs its own test because it lies below
  // the lower bound.
  const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
  char text[400];
  // Without a precision to_chars writes the fewest digits that read back as the same double, and
  // it uses a point whatever the locale. In the plain range the text is far shorter than the
  // buffer.
  const auto result = std::to_chars(text, text + sizeof text, value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string written(text, result.ptr);
  // to_chars writes a small e for the exponent; the reply uses a capital one.
  if (const auto e = written.find('e'); e != std::string::npos) written[e] = 'E';
  return written;
}

std::string CreditReply(double credit) {
  return Response("GetCredit", Element("GetCreditResult", DoubleText(credit)));
}

std::string InboxCountReply(std::int32_t count) {
  return Response("GetInboxCount", Element("GetInboxCountResult", std::to_string(count)));
}

// Both values are always written; a refused batch carries 0 as its batchSmsId.
std::string SendBatchSmsReply(std::int32_t result, std::int32_t batchSmsId) {
  return Response("SendBatchSms", Element("SendBatchSmsResult", std::to_string(result)) +
                                      Element("batchSmsId", std::to_string(batchSmsId)));
}

std::string BatchDeliveryReply(DeliveryResult result, const std::vector<std::string>& numbers,
                               const std::vector<DeliveryState>& states) {
  std::string numberItems;
  // Escaped because these are the strings the client sent as recipients; the states below are
  // numbers and need no escaping.
  for (const std::string& number : numbers) numberItems += TextElement("a:string", number);
  std::string stateItems;
  for (DeliveryState state : states) stateItems += Element("a:int", std::to_string(static_cast<int>(state)));
  return Response("GetBatchDelivery",
                  Element("GetBatchDeliveryResult", std::to_string(static_cast<int>(result))) +
                      ArrayElement("numbers", numberItems) + ArrayElement("deliveryStatus", stateItems));
}

std::string MessagesReply(const std::vector<MessageRecord>& messages) {
  std::string items;
  for (const MessageRecord& message : messages) items += MessageElement(message);
  // The prefixes are declared once here for all the messages inside, as MessageElement uses them
  // without declaring them. An empty list gives an empty GetMessagesResult.
  return Response("GetMessages", std::string("<GetMessagesResult xmlns:a=\"") + kMessagesNamespace +
                                     "\" xmlns:i=\"" + kSchemaInstanceNamespace + "\">" + items +
                                     "</GetMessagesResult>");
}

std::string FaultReply(std::string_view faultString) {
  // Every fault is reported as the client's. The text is escaped because it can repeat parts of
  // the request, such as an unknown operation name.
  return Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang=\"en-US\">" +
                  EscapeXml(faultString) + "</faultstring></s:Fault>");
}

}  // namespace sandbox
