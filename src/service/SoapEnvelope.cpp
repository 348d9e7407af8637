/*
 * Builds a request's XML by appending text: declaration, envelope, body, then the operation
 * element with its parameters in the order given. The type held in a parameter's variant decides
 * how it is written. Only text values and array items are escaped; names and namespaces go in as
 * they are, so callers must pass ones that are valid in XML. The SOAPAction value is formed from
 * the same operation and namespace and has to be made with the same settings as the envelope.
 */
#include "SoapEnvelope.h"

#include <type_traits>

namespace sms {
namespace {

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="utf-8"?>)";
// Adjacent literals join with nothing between them, so each continued attribute brings its own
// leading space.
constexpr char kEnvelopeStart[] =
    R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
    R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
    R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema")"
    R"( xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/">)";
constexpr char kContractName[] = "ISendService";

// Writes the content unescaped; callers escape free text first.
void AppendElement(std::string& out, const std::string& name, const std::string& content) {
  out += '<' + name + '>' + content + "</" + name + '>';
}

void AppendParameter(std::string& out, const ParameterElement& parameter,
                     const ServiceSettings& settings) {
  std::visit(
      [&](const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          AppendElement(out, parameter.name, EscapeXmlText(value));
        } else if constexpr (std::is_same_v<Value, bool>) {
          // std::to_string would write a bool as 1 or 0, so it has its own branch.
          AppendElement(out, parameter.name, value ? "true" : "false");
        } else if constexpr (std::is_same_v<Value, std::int32_t>) {
          AppendElement(out, parameter.name, std::to_string(value));
        } else if constexpr (std::is_same_v<Value, ArrayOfString>) {
          // The prefix "a" is declared on this element so that the items inside can use it. An
          // empty array still gets its start and end tags.
          out += '<' + parameter.name + " xmlns:a=\"" + settings.arraysNamespace + "\">";
          for (const std::string& item : value) AppendElement(out, "a:string", EscapeXmlText(item));
          out += "</" + parameter.name + '>';
        } else {
          // Adding a type to ParameterValue without a branch here stops the build.
          static_assert(std::is_same_v<Value, EmptyValue>);
          out += '<' + parameter.name + "/>";
        }
      },
      parameter.value);
}

}  // namespace

ParameterElement TextParameter(std::string name, std::string text) {
  // Naming the alternative leaves the variant no conversion to choose; the other constructors do
  // the same.
  return {std::move(name), ParameterValue{std::in_place_type<std::string>, std::move(text)}};
}

ParameterElement IntegerParameter(std::string name, std::int32_t value) {
  return {std::move(name), ParameterValue{std::in_place_type<std::int32_t>, value}};
}

ParameterElement BooleanParameter(std::string name, bool value) {
  return {std::move(name), ParameterValue{std::in_place_type<bool>, value}};
}

ParameterElement StringArrayParameter(std::string name, ArrayOfString items) {
  return {std::move(name), ParameterValue{std::in_place_type<ArrayOfString>, std::move(items)}};
}

ParameterElement EmptyParameter(std::string name) {
  return {std::move(name), ParameterValue{std::in_place_type<EmptyValue>}};
}

// One pass over the input, so an ampersand it adds isn't escaped again, while text that arrives
// already escaped is escaped twice. Quotes stay as they are, which suits element content but not
// attribute values.
std::string EscapeXmlText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string EnvelopeText(const SoapRequest& request, const ServiceSettings& settings) {
  std::string out;
  out += kDeclaration;
  out += kEnvelopeStart;
  out += "<soap:Body>";
  // Declared as the default namespace, so the parameter elements, which have no prefix, inherit
  // it.
  out += '<' + request.operation + " xmlns=\"" + settings.serviceNamespace + "\">";
  for (const ParameterElement& parameter : request.parameters) {
    AppendParameter(out, parameter, settings);
  }
  out += "</" + request.operation + '>';
  out += "</soap:Body></soap:Envelope>";
  return out;
}

std::string SoapActionOf(const std::string& operation, const ServiceSettings& settings) {
  // Nothing is put between the namespace and the contract name, so the namespace setting must end
  // with its own separator.
  return '"' + settings.serviceNamespace + kContractName + '/' + operation + '"';
}

}  // namespace sms
