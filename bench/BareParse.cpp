/*
 * Parses the text into a libxml2 tree, silently and without network access, and frees the tree at
 * once.
 */
#include "BareParse.h"

#include <libxml/parser.h>

namespace bench {

bool BareLibxml2Parse(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace bench
