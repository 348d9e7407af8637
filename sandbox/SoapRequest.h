// A SOAP 1.1 request to the service, read by element name and namespace.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// A request the service cannot act on; answered with a SOAP fault.
class SoapFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SoapRequest {
 public:
  // Throws SoapFault when the body is not well-formed XML, is not a SOAP 1.1 envelope,
  // or carries no operation element in the service namespace.
  static SoapRequest Parse(std::string_view body);

  const std::string& Operation() const { return operation_; }

  // Each throws SoapFault when the parameter is missing or its text is not of the type.
  std::string Text(const std::string& name) const;
  std::int32_t Int(const std::string& name) const;
  bool Bool(const std::string& name) const;
  std::vector<std::string> Strings(const std::string& name) const;  // the items of an array

 private:
  struct Parameter {
    std::string text;
    std::vector<std::string> items;
  };

  const Parameter& Find(const std::string& name) const;

  std::string operation_;
  std::map<std::string, Parameter> parameters_;
};

}  // namespace sandbox
