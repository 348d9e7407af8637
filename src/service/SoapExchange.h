// Writes the envelope, posts it and parses the reply: the shared road of every operation.
#pragma once

#include <optional>
#include <stop_token>

#include <smsdesk/ReplyDate.h>

#include <smsdesk/ServiceSettings.h>

#include "ReplyDocument.h"
#include "SoapEnvelope.h"

namespace sms {

class Client;
class ConnectionPool;
class ReplyParsers;

// Throws ExchangeFailure on every failure, a stop request included; an error status whose
// body is a SOAP fault is told by the fault's text. The trace, when set, sees the request
// and the reply; neither it nor a failure's detail ever holds the request's password.
// With keep-alive on, connections come from and go back to the pool given; the reply is read
// by one of the parsers given, or by a parser made for it.
// With date given, it is set to the reply's Date header as PostSoapRequest reads it.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           const ExchangeTrace& trace, std::stop_token stop = {},
                           ConnectionPool* connections = nullptr, ReplyParsers* parsers = nullptr,
                           std::optional<ReplyDate>* date = nullptr);

// The same with the client's settings, trace, stop token, connections and parsers.
ReplyDocument SoapExchange(const SoapRequest& request, const Client& client,
                           std::optional<ReplyDate>* date = nullptr);

// The same with no trace.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop = {});

}  // namespace sms
