// Reading one listed message out of a GetMessages reply.
#pragma once

#include <cstddef>

#include <smsdesk/ServiceTypes.h>

#include "ReplyDocument.h"
#include "ServiceConversions.h"

namespace sms {

// Fills the record field by field in the service's reading order, so a failure (thrown as
// ExchangeFailure) leaves the fields read before it in place. Its time is read in the zone
// given, read once for the whole reply.
void ReadMessage(const ReplyDocument& reply, std::size_t message, TMessageInfoRec& record,
                 const MachineZone& zone);

}  // namespace sms
