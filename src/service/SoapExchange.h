// Writes the envelope, posts it and parses the reply: the shared road of every operation.
#pragma once

#include "ReplyDocument.h"
#include "SoapEnvelope.h"

namespace sms {

// Throws ExchangeFailure on every failure.
ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings);

}  // namespace sms
