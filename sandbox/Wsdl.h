// The service's WSDL 1.1 description: SOAP 1.1, document/literal, one port.
#pragma once

#include <string>

namespace sandbox {

// address: the endpoint URL written into the service's port.
std::string Wsdl(const std::string& address);

}  // namespace sandbox
