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

// Every piece goes straight into the envelope: no temporary string ever holds a value.
void AppendEscaped(SecretText& out, std::string_view text) {
  std::size_t copied = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char* entity = nullptr;
    switch (text[at]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: continue;
    }
    out.Append(text.substr(copied, at - copied));
    out.Append(entity);
    copied = at + 1;
  }
  out.Append(text.substr(copied));
}

void AppendStartTag(SecretText& out, std::string_view name) {
  out.Append('<');
  out.Append(name);
  out.Append('>');
}

void AppendEndTag(SecretText& out, std::string_view name) {
  out.Append("</");
  out.Append(name);
  out.Append('>');
}

void AppendTextElement(SecretText& out, std::string_view name, std::string_view text) {
  AppendStartTag(out, name);
  AppendEscaped(out, text);
  AppendEndTag(out, name);
}

void AppendParameter(SecretText& out, const ParameterElement& parameter,
                     const ServiceSettings& settings) {
  std::visit(
      [&](const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          AppendTextElement(out, parameter.name, value);
        } else if constexpr (std::is_same_v<Value, bool>) {
          AppendTextElement(out, parameter.name, value ? "true" : "false");
        } else if constexpr (std::is_same_v<Value, std::int32_t>) {
          AppendTextElement(out, parameter.name, std::to_string(value));
        } else if constexpr (std::is_same_v<Value, ArrayOfString>) {
          out.Append('<');
          out.Append(parameter.name);
          out.Append(" xmlns:a=\"");
          out.Append(settings.arraysNamespace);
          out.Append("\">");
          for (const std::string& item : value) AppendTextElement(out, "a:string", item);
          AppendEndTag(out, parameter.name);
        } else {
          static_assert(std::is_same_v<Value, EmptyValue>);
          out.Append('<');
          out.Append(parameter.name);
          out.Append("/>");
        }
      },
      parameter.value);
}

}  // namespace

ParameterElement::~ParameterElement() {
  if (auto* text = std::get_if<std::string>(&value)) Wipe(*text);
}

ParameterElement TextParameter(std::string name, std::string_view text) {
  return {std::move(name), ParameterValue{std::in_place_type<std::string>, text}};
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

std::string EscapeXmlText(std::string_view text) {
  SecretText escaped;
  AppendEscaped(escaped, text);
  return escaped.Text();
}

SecretText EnvelopeText(const SoapRequest& request, const ServiceSettings& settings) {
  SecretText out;
  out.Append(kDeclaration);
  out.Append(kEnvelopeStart);
  out.Append("<soap:Body>");
  out.Append('<');
  out.Append(request.operation);
  out.Append(" xmlns=\"");
  out.Append(settings.serviceNamespace);
  out.Append("\">");
  for (const ParameterElement& parameter : request.parameters) {
    AppendParameter(out, parameter, settings);
  }
  AppendEndTag(out, request.operation);
  out.Append("</soap:Body></soap:Envelope>");
  return out;
}

std::string SoapActionOf(const std::string& operation, const ServiceSettings& settings) {
  // Nothing is put between the namespace and the contract name, so the namespace setting must end
  // with its own separator.
  return '"' + settings.serviceNamespace + kContractName + '/' + operation + '"';
}

}  // namespace sms
