/*
 * Turns the bytes of a request body into an operation name and a map of parameters, and converts a
 * parameter to the type a caller asks for. Parse walks the libxml2 tree once and copies out each
 * text it keeps, so nothing refers to the tree after it is freed. A missing or mistyped parameter
 * is found only later, when a typed reader looks it up through Find. Bad input ends in SoapFault
 * at either stage.
 */
#include "SoapRequest.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <memory>

#include "Namespaces.h"

namespace sandbox {
namespace {

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// xmlNodeGetContent hands its buffer to the caller, and it must go back through libxml2's own
// xmlFree.
struct XmlStringFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

// Compares the namespace URI, not the prefix, so s:Body and soap:Body are alike. An element in no
// namespace has a null ns, which must be tested before href is read.
bool IsElement(const xmlNode* node, std::string_view namespaceUri) {
  return node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
         namespaceUri == reinterpret_cast<const char*>(node->ns->href);
}

bool IsElement(const xmlNode* node, std::string_view namespaceUri, std::string_view localName) {
  return IsElement(node, namespaceUri) && localName == reinterpret_cast<const char*>(node->name);
}

const xmlNode* FirstChild(const xmlNode* parent, std::string_view namespaceUri, std::string_view localName) {
  for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
    if (IsElement(child, namespaceUri, localName)) return child;
  }
  return nullptr;
}

// Joins the text of all descendants: an array holding the items 1 and 2 gives "12", which is why
// Parse also keeps the items apart.
std::string TextOf(const xmlNode* node) {
  const std::unique_ptr<xmlChar, XmlStringFree> content(xmlNodeGetContent(node));
  return content ? reinterpret_cast<const char*>(content.get()) : "";
}

// Schema types allow whitespace around numbers and Booleans.
std::string_view Collapse(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  // Without this, blank text would make substr throw, as npos is past the end.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

SoapRequest SoapRequest::Parse(std::string_view body) {
  // xmlReadMemory takes its length as an int, so the cast below needs this bound.
  if (body.size() > INT_MAX) throw SoapFault("The request is too large.");
  // No network access and no entity substitution: a request names nothing outside itself.
  const Document document(xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document) throw SoapFault("The request is not well-formed XML.");
  if (document->intSubset != nullptr) throw SoapFault("A SOAP request must not contain a document type.");

  const xmlNode* envelope = xmlDocGetRootElement(document.get());
  if (envelope == nullptr || !IsElement(envelope, kSoapEnvelopeNamespace, "Envelope")) {
    throw SoapFault("The request is not a SOAP 1.1 envelope.");
  }
  const xmlNode* soapBody = FirstChild(envelope, kSoapEnvelopeNamespace, "Body");
  if (soapBody == nullptr) throw SoapFault("The envelope has no body.");

  // Whitespace and comments may stand before the operation; only the first element counts.
  const xmlNode* operation = soapBody->children;
  while (operation != nullptr && operation->type != XML_ELEMENT_NODE) operation = operation->next;
  if (operation == nullptr || !IsElement(operation, kServiceNamespace)) {
    throw SoapFault(std::string("The body holds no operation of ") + kServiceNamespace + ".");
  }

  SoapRequest request;
  request.operation_ = reinterpret_cast<const char*>(operation->name);
  for (const xmlNode* child = operation->children; child != nullptr; child = child->next) {
    if (!IsElement(child, kServiceNamespace)) continue;
    Parameter parameter{TextOf(child), {}};
    for (const xmlNode* item = child->children; item != nullptr; item = item->next) {
      if (IsElement(item, kArraysNamespace)) parameter.items.push_back(TextOf(item));
    }
    // emplace keeps the first entry, so a repeated parameter does not replace the earlier one.
    request.parameters_.emplace(reinterpret_cast<const char*>(child->name), std::move(parameter));
  }
  return request;
}

const SoapRequest::Parameter& SoapRequest::Find(const std::string& name) const {
  const auto found = parameters_.find(name);
  if (found == parameters_.end()) throw SoapFault("The parameter " + name + " is missing.");
  return found->second;
}

std::string SoapRequest::Text(const std::string& name) const { return Find(name).text; }

std::int32_t SoapRequest::Int(const std::string& name) const {
  std::string_view text = Collapse(Find(name).text);
  // from_chars takes a minus but no plus, so "+7" is read as "7". "+-7" keeps its plus and is
  // refused, where stripping it would give -7.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses "12a", which from_chars would read as 12; 2147483648 fails through
  // error.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw SoapFault("The parameter " + name + " is not an int.");
  }
  return value;
}

bool SoapRequest::Bool(const std::string& name) const {
  const std::string_view text = Collapse(Find(name).text);
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  throw SoapFault("The parameter " + name + " is not a boolean.");
}

// A parameter present without items gives an empty vector; only an absent one throws.
std::vector<std::string> SoapRequest::Strings(const std::string& name) const { return Find(name).items; }

}  // namespace sandbox
