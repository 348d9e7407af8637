// The account queries: remaining credit and number of received messages.
#include "ClientReads.h"
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms::reads {

std::optional<Failure> Credit(const Client& client, const std::string& userName,
                              const std::string& password, double& credit) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);
  return Guarded([&] {
    ReplyDocument reply = SoapExchange(
        {"GetCredit", {TextParameter("userName", userName), TextParameter("password", password)}}, client);
    credit = Required(ParseFloat(ValueAt(reply, {0, 0})), "a credit that is not a number");
  });
}

std::optional<Failure> InboxCount(const Client& client, const std::string& userName,
                                  const std::string& password, bool isRead, std::int32_t& count) {
  return Guarded([&] {
    ReplyDocument reply =
        SoapExchange({"GetInboxCount",
                      {TextParameter("userName", userName), TextParameter("password", password),
                       BooleanParameter("isRead", isRead)}}, client);
    count = Required(ParseInteger(ValueAt(reply, {0, 0})), "a count that is not an integer");
  });
}

}  // namespace sms::reads
