// Writes the envelope, posts it and parses the reply: the shared road of every operation.
#pragma once

#include <stop_token>

#include "ReplyDocument.h"
#include "SoapEnvelope.h"

namespace sms {

// Throws ExchangeFailure on every failure, a stop request of the context included. The
// context's trace, when set, sees the request and the reply; neither it nor a failure's
// detail ever holds the request's password.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceContext& context);

// The same with no trace.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop = {});

}  // namespace sms
