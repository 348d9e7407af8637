// The account queries: remaining credit and number of received messages.
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms {

double TSendSmsWS::GetCredit(const std::string& userName, const std::string& password,
                             const ServiceContext& context) {
  // Both checks run before RunGuarded, so an empty name or password is caught before an exchange
  // starts.
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);
  double credit = 0.0;
  RunGuarded(context, [&] {
    ReplyDocument reply = SoapExchange(
        {"GetCredit", {TextParameter("userName", userName), TextParameter("password", password)}},
        context);
    // Text that is not a number goes to Required with a description instead of being replaced by a
    // fallback, so no made-up credit is stored.
    credit = Required(ParseFloat(ValueAt(reply, {0, 0})), "a credit that is not a number");
  });
  return credit;
}

std::int32_t TSendSmsWS::GetInboxCount(const std::string& userName, const std::string& password,
                                       bool isRead, const ServiceContext& context) {
  // No inbox holds -1 messages, so this start value cannot be mistaken for a count from the reply,
  // as 0 could.
  std::int32_t count = -1;
  RunGuarded(context, [&] {
    ReplyDocument reply = SoapExchange({"GetInboxCount",
                                        {TextParameter("userName", userName),
                                         TextParameter("password", password),
                                         BooleanParameter("isRead", isRead)}},
                                       context);
    count = Required(ParseInteger(ValueAt(reply, {0, 0})), "a count that is not an integer");
  });
  return count;
}

}  // namespace sms
