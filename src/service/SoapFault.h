// The faultstring of a SOAP fault, read from an error reply only to say why a call failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sms {

// The text of the first faultstring element; none when the body is not a well-formed
// document holding one, or carries a document type declaration.
std::optional<std::string> FaultStringOf(std::string_view body);

}  // namespace sms
