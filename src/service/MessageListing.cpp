// Listing the account's messages.
#include "MessageReading.h"
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms {

// Sends the filter and paging values as given, then fills messages from the reply, all inside
// RunGuarded so that an ExchangeFailure from any step is handled there.
void TSendSmsWS::GetMessages(const std::string& userName, const std::string& password,
                             std::int32_t messageType, const ArrayOfString& fromNumbers,
                             std::int32_t index, std::int32_t count,
                             ArrayOfMessageInfoRec& messages, const ServiceContext& context) {
  RunGuarded(context, [&] {
    ReplyDocument reply = SoapExchange({"GetMessages",
                                        {TextParameter("userName", userName),
                                         TextParameter("password", password),
                                         IntegerParameter("messageType", messageType),
                                         StringArrayParameter("fromNumbers", fromNumbers),
                                         IntegerParameter("index", index),
                                         IntegerParameter("count", count)}},
                                       context);
    // Counting first fixes the array's size, so the loop never grows it.
    std::size_t listed = CountAt(reply, {0, 0});
    if (listed == 0) return;
    // Charged before the resize, so the reply accounts for the memory before it is taken: 500
    // messages count as 500 times the record's size.
    reply.Charge(listed * sizeof(TMessageInfoRec), std::to_string(listed) + " messages");
    messages.resize(listed);
    const MachineZone zone;  // read once: a look at the zone file per message costs more than the rest
    // Item i of the reply fills slot i, which keeps the service's order.
    for (std::size_t i = 0; i < listed; ++i) ReadMessage(reply, i, messages[i], zone);
  });
}

}  // namespace sms
