// One HTTP/1.0 POST on a new connection, plain or over TLS, with the exact request head the
// service expects (with keep-alive on, HTTP/1.1, perhaps on a connection kept from before).
// Throws ExchangeFailure on every failure, its what() saying why in one line (HttpStatusFailure,
// with the body, for a status that is not 2xx); returns the reply body in one contiguous
// string, or hands it on as it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <smsdesk/ReplyDate.h>
#include <smsdesk/ServiceSettings.h>

#include "HostResolution.h"

namespace sms {

class ConnectionPool;

// Where a successful reply's body goes as it is read, when no string of it is wanted.
class ReplyBodySink {
 public:
  // Once, before the body: its length, when the reply says it.
  virtual void Begin(std::optional<std::uint64_t> length) = 0;
  virtual void Write(std::string_view bytes) = 0;

 protected:
  ~ReplyBodySink() = default;
};

struct EndpointAddress {
  bool secure = false;  // https://
  std::string host;     // without brackets for an IPv6 literal
  std::uint16_t port = 80;
  std::string target;  // absolute path and query, exactly as written; never a fragment
};

// "http://" and "https://" URLs; throws ExchangeFailure for anything it cannot read.
EndpointAddress ParseEndpointUrl(const std::string& url);

// The host as a URL writes it: an IPv6 literal in brackets.
std::string HostAsWritten(const EndpointAddress& address);

// The Host header's value: the host, and ":port" unless the port is the scheme's default.
std::string HostHeaderOf(const EndpointAddress& address);

std::string UserAgent();

// The connect timeout bounds name resolution, connecting and the TLS handshake; the reply
// timeout bounds everything from the first byte sent to the last byte of the reply. When
// trace is set it is given the request's head and body, then each reply's. A stop request
// ends the exchange at once, whatever step it is at, as the failure "the call was abandoned".
// An empty resolver is the system's. With settings.keepAlive and a pool of connections, the
// request is HTTP/1.1 on a connection kept from an earlier exchange when there is one, and the
// connection is kept again when its reply allows. With a sink and no trace, a 2xx reply's body
// goes to the sink as it is read, and the string returned is empty. With date given, it is
// set to the final reply's Date header once its head is read (empty when it has none).
std::string PostSoapRequest(const ServiceSettings& settings, const std::string& soapAction,
                            const std::string& body, const ExchangeTrace& trace = {},
                            std::stop_token stop = {}, const HostResolver& resolver = {},
                            ConnectionPool* connections = nullptr, ReplyBodySink* sink = nullptr,
                            std::optional<ReplyDate>* date = nullptr);

}  // namespace sms
