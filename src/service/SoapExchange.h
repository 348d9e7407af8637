// Writes the envelope, posts it and parses the reply: the shared road of every operation.
#pragma once

#include <stop_token>

#include "ReplyDocument.h"
#include "SoapEnvelope.h"

namespace sms {

// Throws ExchangeFailure on every failure, a stop request included.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop = {});

}  // namespace sms
