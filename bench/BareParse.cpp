/*
 * Times libxml2 alone on text already in memory, as floors for the client's own reading. One path
 * builds a whole document tree and frees it again; the two push paths share one feeding loop and
 * differ only in the element callbacks they install, so the gap between them is the cost of that
 * callback interface.
 */
#include "BareParse.h"

#include <libxml/parser.h>

#include <algorithm>
#include <memory>

namespace bench {
namespace {

// The slice size the client's reply parse uses.
constexpr std::size_t kSliceBytes = 64 * 1024;
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void NoStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {}
void NoEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void NoText(void*, const xmlChar*, int) {}
void NoStart1(void*, const xmlChar*, const xmlChar**) {}
void NoEnd1(void*, const xmlChar*) {}

struct ContextDeleter {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

bool PushParse(const std::string& xml, xmlSAXHandler handler) {
  handler.characters = &NoText;
  handler.ignorableWhitespace = &NoText;
  handler.cdataBlock = &NoText;
  // libxml2 detects the encoding from the first four bytes, given when the context is created; the
  // loop carries on after them.
  const std::size_t head = std::min<std::size_t>(xml.size(), 4);
  std::unique_ptr<xmlParserCtxt, ContextDeleter> context{
      xmlCreatePushParserCtxt(&handler, nullptr, xml.data(), static_cast<int>(head), nullptr)};
  if (!context) return false;
  xmlCtxtUseOptions(context.get(), kOptions);
  // Text of 65,540 bytes gives a head of 4 and one slice of 65,536, flagged last. With nothing
  // left after the head, one zero-length call still ends the parse.
  for (std::size_t offset = head;;) {
    const std::size_t length = std::min(kSliceBytes, xml.size() - offset);
    const bool last = offset + length == xml.size();
    if (xmlParseChunk(context.get(), xml.data() + offset, static_cast<int>(length), last ? 1 : 0) != 0) {
      return false;
    }
    offset += length;
    if (last) break;
  }
  return context->wellFormed != 0;
}

}  // namespace

bool BareLibxml2Parse(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, kOptions);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

bool BareSax2PushParse(const std::string& xml) {
  xmlSAXHandler handler{};
  // libxml2 calls the namespace-aware element callbacks only when it finds this magic value.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = &NoStart;
  handler.endElementNs = &NoEnd;
  return PushParse(xml, handler);
}

bool BareSax1PushParse(const std::string& xml) {
  xmlSAXHandler handler{};
  handler.initialized = 1;
  handler.startElement = &NoStart1;
  handler.endElement = &NoEnd1;
  return PushParse(xml, handler);
}

}  // namespace bench
