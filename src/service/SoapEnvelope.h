// The request envelope: one line of XML, written exactly as the service expects it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <smsdesk/SecretText.h>
#include <smsdesk/ServiceSettings.h>
#include <smsdesk/ServiceTypes.h>

namespace sms {

struct EmptyValue {
  friend bool operator==(EmptyValue, EmptyValue) = default;
};

using ParameterValue = std::variant<std::string, std::int32_t, bool, ArrayOfString, EmptyValue>;

// A text value (the password among them) is wiped when its element ends, every copy of it.
struct ParameterElement {
  std::string name;
  ParameterValue value;

  ~ParameterElement();
};

// Named constructors, so a literal never turns into a Boolean by accident.
ParameterElement TextParameter(std::string name, std::string_view text);
ParameterElement IntegerParameter(std::string name, std::int32_t value);
ParameterElement BooleanParameter(std::string name, bool value);
ParameterElement StringArrayParameter(std::string name, ArrayOfString items);
ParameterElement EmptyParameter(std::string name);

struct SoapRequest {
  std::string operation;
  std::vector<ParameterElement> parameters;
};

// "&", "<" and ">" as entity references; everything else unchanged (UTF-8).
std::string EscapeXmlText(std::string_view text);

// The envelope holds the password, so it is wiped when it ends.
SecretText EnvelopeText(const SoapRequest& request, const ServiceSettings& settings);

// The SOAPAction header's value, quotes included.
std::string SoapActionOf(const std::string& operation, const ServiceSettings& settings);

}  // namespace sms
