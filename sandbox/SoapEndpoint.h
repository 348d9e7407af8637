// The service's single endpoint: turns one HTTP request into one HTTP answer,
// without knowing anything about sockets.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "DroppedExchanges.h"
#include "SmsService.h"

namespace sandbox {

inline constexpr char kEndpointPath[] = "/SendService.svc";
inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;

struct EndpointRequest {
  std::string method;
  std::string target;      // path and query
  std::string host;        // the Host header, used for the address in the WSDL
  std::string soapAction;  // the SOAPAction header, quotes included; empty when absent
  std::string body;
  bool overTls = false;    // whether the request came over HTTPS, for the scheme of the address in the WSDL
};

struct EndpointAnswer {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  // What the request log shows; never a password.
  std::string operation;
  std::string userName;
  std::string result;
  // Close the connection without writing anything: a reply lost on the way.
  bool closeWithoutReply = false;
  // When not empty, these bytes go out as they are in place of an HTTP answer, and the
  // connection closes after them: a reply broken on the way.
  std::string rawReply = {};
};

class SoapEndpoint {
 public:
  // failListing: the GetMessages request (from 1) answered with a server error, once; 0: none.
  explicit SoapEndpoint(SmsService& service, DroppedExchanges* drops = nullptr, std::int32_t failListing = 0);
  EndpointAnswer Handle(const EndpointRequest& request) const;

 private:
  EndpointAnswer Soap(const EndpointRequest& request) const;

  SmsService& service_;
  DroppedExchanges* drops_;
  const std::int32_t failListing_;
  mutable std::atomic<std::int32_t> listings_{0};
};

}  // namespace sandbox
