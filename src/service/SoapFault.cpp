/*
 * Walks an error reply node by node with libxml2's pull reader and returns the text of the first
 * faultstring element. Reaching the end, a parse error or a document type before that yields
 * nullopt, so a caller can fall back to another message.
 */
#include "SoapFault.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>
#include <memory>

namespace sms {
namespace {

struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
struct XmlStringDeleter {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

}  // namespace

std::optional<std::string> FaultStringOf(std::string_view body) {
  // The reader takes its length as an int, so a larger body must not reach the cast below.
  if (body.empty() || body.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // No network, no entity substitution, no DTD, and nothing printed.
  const std::unique_ptr<xmlTextReader, ReaderDeleter> reader{
      xmlReaderForMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)};
  if (!reader) return std::nullopt;
  // Read returns 1 for a node, 0 at the end and -1 on a parse error; the last two both leave the
  // loop.
  while (xmlTextReaderRead(reader.get()) == 1) {
    const int type = xmlTextReaderNodeType(reader.get());
    // A document type comes before the root element, so this returns before any element has been
    // looked at.
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) return std::nullopt;
    if (type != XML_READER_TYPE_ELEMENT) continue;
    // The local name leaves out the prefix, so faultstring matches with or without one.
    const xmlChar* name = xmlTextReaderConstLocalName(reader.get());
    if (name == nullptr || std::strcmp(reinterpret_cast<const char*>(name), "faultstring") != 0) {
      continue;
    }
    const std::unique_ptr<xmlChar, XmlStringDeleter> text{xmlTextReaderReadString(reader.get())};
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text.get()));
  }
  return std::nullopt;
}

}  // namespace sms
