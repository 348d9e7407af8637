// Listing the account's messages.
#include "ClientReads.h"
#include "MessageReading.h"
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms::reads {

std::optional<Failure> Messages(const Client& client, const std::string& userName,
                                const std::string& password, std::int32_t type,
                                const ArrayOfString& fromNumbers, std::int32_t index,
                                std::int32_t count, ArrayOfMessageInfoRec& messages,
                                std::optional<ReplyDate>* date) {
  bool partRead = false;
  auto failure = Guarded([&] {
    ReplyDocument reply = SoapExchange(
        {"GetMessages",
         {TextParameter("userName", userName), TextParameter("password", password),
          IntegerParameter("messageType", type), StringArrayParameter("fromNumbers", fromNumbers),
          IntegerParameter("index", index), IntegerParameter("count", count)}}, client, date);
    std::size_t listed = CountAt(reply, {0, 0});
    if (listed == 0) return;
    reply.Charge(listed * sizeof(TMessageInfoRec), std::to_string(listed) + " messages");
    messages.resize(listed);
    partRead = true;
    const MachineZone zone;  // read once: a look at the zone file per message costs more than the rest
    for (std::size_t i = 0; i < listed; ++i) ReadMessage(reply, i, messages[i], zone);
  });
  return AfterPartOfTheValue(std::move(failure), partRead);
}

}  // namespace sms::reads
