// The request envelope: one line of XML, written exactly as the service expects it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <smsdesk/ServiceSettings.h>
#include <smsdesk/ServiceTypes.h>

namespace sms {

struct EmptyValue {
  friend bool operator==(EmptyValue, EmptyValue) = default;
};

using ParameterValue = std::variant<std::string, std::int32_t, bool, ArrayOfString, EmptyValue>;

struct ParameterElement {
  std::string name;
  ParameterValue value;
};

// Named constructors, so a literal never turns into a Boolean by accident.
ParameterElement TextParameter(std::string name, std::string text);
ParameterElement IntegerParameter(std::string name, std::int32_t value);
ParameterElement BooleanParameter(std::string name, bool value);
ParameterElement StringArrayParameter(std::string name, ArrayOfString items);
ParameterElement EmptyParameter(std::string name);

struct SoapRequest {
  std::string operation;
  std::vector<ParameterElement> parameters;
};

// "&", "<" and ">" as entity references; everything else unchanged (UTF-8).
std::string EscapeXmlText(const std::string& text);

std::string EnvelopeText(const SoapRequest& request, const ServiceSettings& settings);

// The SOAPAction header's value, quotes included.
std::string SoapActionOf(const std::string& operation, const ServiceSettings& settings);

}  // namespace sms
