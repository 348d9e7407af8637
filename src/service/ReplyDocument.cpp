#include "ReplyDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ExchangeFailure.h"

namespace sms {
namespace {

struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserContextDeleter {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;
using XmlParserContextPtr = std::unique_ptr<xmlParserCtxt, XmlParserContextDeleter>;

// No network, no entity substitution, no DTD loading, and nothing printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// A SOAP message may not carry a document type declaration, and one is where entity
// expansion attacks live: stop the parser as soon as one starts.
void RefuseDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* context = static_cast<xmlParserCtxt*>(userData);
  *static_cast<bool*>(context->_private) = true;
  xmlStopParser(context);
}

bool IsWhitespaceOnly(const xmlChar* text) {
  for (; text != nullptr && *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

// Indentation between elements must never shift a child position, so whitespace-only
// text goes everywhere, in one pass (libxml2's own option keeps some of it).
void RemoveWhitespaceText(xmlNode* root) {
  std::vector<xmlNode*> pending{root};
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    for (xmlNode* child = node->children; child != nullptr;) {
      xmlNode* next = child->next;
      if (child->type == XML_TEXT_NODE && IsWhitespaceOnly(child->content)) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      } else if (child->type == XML_ELEMENT_NODE) {
        pending.push_back(child);
      }
      child = next;
    }
  }
}

bool HasQualifiedName(const xmlNode* element, const char* prefix, const char* localName) {
  if (std::strcmp(reinterpret_cast<const char*>(element->name), localName) != 0) return false;
  const char* actualPrefix =
      element->ns && element->ns->prefix ? reinterpret_cast<const char*>(element->ns->prefix) : "";
  return std::strcmp(actualPrefix, prefix) == 0;
}

// The first element, in document order, whose qualified name is exactly "s:Body".
xmlNode* FindBodyElement(xmlDoc* doc) {
  std::vector<xmlNode*> pending{xmlDocGetRootElement(doc)};
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr || node->type != XML_ELEMENT_NODE) continue;
    // An undeclared prefix leaves the whole "s:Body" in the name.
    if (HasQualifiedName(node, "s", "Body") || HasQualifiedName(node, "", "s:Body")) return node;
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
      children.push_back(child);
    }
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

std::string NodeValue(const xmlNode* node) {
  switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return node->content ? reinterpret_cast<const char*>(node->content) : "";
    default:
      return "";
  }
}

}  // namespace

struct ReplyDocument::Impl {
  XmlDocPtr doc;
  xmlNode* body = nullptr;
  // A child list of libxml2 is linked; each parent's list is laid out as a vector the first
  // time a path steps through it, so reading N siblings costs O(N), not O(N²).
  mutable std::unordered_map<const xmlNode*, std::vector<xmlNode*>> childLists;

  const std::vector<xmlNode*>& ChildrenOf(const xmlNode* parent) const {
    auto [entry, inserted] = childLists.try_emplace(parent);
    if (inserted) {
      for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        entry->second.push_back(child);
      }
    }
    return entry->second;
  }
};

ReplyDocument::ReplyDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReplyDocument::ReplyDocument(ReplyDocument&&) noexcept = default;
ReplyDocument& ReplyDocument::operator=(ReplyDocument&&) noexcept = default;
ReplyDocument::~ReplyDocument() = default;

ReplyDocument ReplyDocument::Parse(std::string_view bytes) {
  if (bytes.empty()) throw ExchangeFailure("the reply is empty");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw ExchangeFailure("reply too large");

  XmlParserContextPtr context{xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()))};
  if (!context) throw ExchangeFailure("cannot start the XML parser");
  bool hasDocumentType = false;
  context->_private = &hasDocumentType;
  context->sax->internalSubset = &RefuseDocumentType;
  xmlCtxtUseOptions(context.get(), kParseOptions);

  xmlParseDocument(context.get());
  XmlDocPtr doc{context->myDoc};
  context->myDoc = nullptr;
  if (hasDocumentType) throw ExchangeFailure("the reply carries a document type declaration");
  if (!context->wellFormed || !doc) throw ExchangeFailure("the reply is not well-formed XML");

  RemoveWhitespaceText(reinterpret_cast<xmlNode*>(doc.get()));
  auto impl = std::make_unique<Impl>();
  impl->body = FindBodyElement(doc.get());
  impl->doc = std::move(doc);
  return ReplyDocument{std::move(impl)};
}

xmlNode* ReplyDocument::NodeAt(ChildPath path) const {
  if (impl_->body == nullptr) throw ExchangeFailure("the reply has no s:Body element");
  xmlNode* node = impl_->body;
  for (std::size_t position : path) {
    const std::vector<xmlNode*>& children = impl_->ChildrenOf(node);
    if (position >= children.size()) throw ExchangeFailure("the reply lacks a node on a read path");
    node = children[position];
  }
  return node;
}

std::string ValueAt(const ReplyDocument& reply, ChildPath path) {
  const xmlNode* node = reply.NodeAt(path);
  if (node->children == nullptr) throw ExchangeFailure("a value element has no text");
  return NodeValue(node->children);
}

std::size_t CountAt(const ReplyDocument& reply, ChildPath path) {
  std::size_t count = 0;
  for (const xmlNode* child = reply.NodeAt(path)->children; child != nullptr; child = child->next) {
    ++count;
  }
  return count;
}

bool HasChildrenAt(const ReplyDocument& reply, ChildPath path) {
  return reply.NodeAt(path)->children != nullptr;
}

}  // namespace sms
