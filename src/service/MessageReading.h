// Reading one listed message out of a GetMessages reply.
#pragma once

#include <cstddef>

#include "ReplyDocument.h"
#include "uSmsUtils.h"

namespace sms {

// Fills the record field by field in the service's reading order, so a failure (thrown as
// ExchangeFailure) leaves the fields read before it in place.
void ReadMessage(const ReplyDocument& reply, std::size_t message, TMessageInfoRec& record);

}  // namespace sms
