// One HTTP/1.0 POST on a new connection, with the exact request head the service
// expects. Throws ExchangeFailure on every failure; returns the reply body.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "uSmsUtils.h"

namespace sms {

struct EndpointAddress {
  std::string host;  // without brackets for an IPv6 literal
  std::uint16_t port = 80;
  std::string target;  // absolute path and query, exactly as written
};

// Only "http://" URLs; throws ExchangeFailure for anything it cannot read.
EndpointAddress ParseEndpointUrl(const std::string& url);

// The Host header's value: the host, and ":port" unless the port is 80.
std::string HostHeaderOf(const EndpointAddress& address);

std::string UserAgent();

// A stop request ends the exchange at its next step or cancels the step under way; name
// resolution is not interrupted.
std::string PostSoapRequest(const ServiceSettings& settings, const std::string& soapAction,
                            const std::string& body, std::stop_token stop = {});

}  // namespace sms
