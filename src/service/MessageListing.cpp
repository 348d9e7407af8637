// Listing the account's messages: each message element holds nineteen members, written in
// alphabetical order of their names, so each member is read by its fixed position.
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms {
namespace {

enum MemberPosition : std::size_t {
  kActionDateTime = 0,
  kContent = 1,
  kCount = 2,
  kDescription = 3,
  kFlash = 4,
  kIsRead = 5,
  kLang = 6,
  kMessageId = 7,
  kMessageType = 8,
  kMoneyIsRefunded = 9,
  kNotSent = 10,
  kPages = 11,
  kReceiver = 12,
  kSender = 13,
  kSent = 14,
  kStatus = 15,
  kTariff = 16,
  kTitle = 17,
  kUserId = 18,
};

// Fills the record field by field in the service's reading order, so a failure leaves the
// fields read before it in place.
void ReadMessage(const ReplyDocument& reply, std::size_t message, TMessageInfoRec& record) {
  auto text = [&](MemberPosition member) { return ValueAt(reply, {0, 0, message, member}); };
  auto integer = [&](MemberPosition member) {
    return Required(ParseInteger(text(member)), "a member that is not an integer");
  };
  auto boolean = [&](MemberPosition member) {
    return Required(ParseBoolean(text(member)), "a member that is not a Boolean");
  };

  record.MessageId = integer(kMessageId);
  record.UserId = integer(kUserId);
  record.Tariff = Required(ParseFloat(text(kTariff)), "a tariff that is not a number");
  record.Content = text(kContent);
  record.ActionDateTime = FromServiceClock(
      Required(ParseXsDateTime(text(kActionDateTime)), "a time that is not a dateTime"));
  record.MessageType = StrToMessageType(text(kMessageType));
  record.Sender = text(kSender);
  record.Receiver = text(kReceiver);
  record.Flash = boolean(kFlash);
  record.Pages = integer(kPages);
  record.Lang = StrToLang(text(kLang));
  record.Status = StrToMessageStatus(text(kStatus));
  record.Title = text(kTitle);
  record.Count = integer(kCount);
  record.Sent = integer(kSent);
  // Only Description may be missing: the service writes it as a nil, childless element.
  record.Description.clear();
  if (HasChildrenAt(reply, {0, 0, message, kDescription})) record.Description = text(kDescription);
  record.NotSent = integer(kNotSent);
  record.MoneyIsRefunded = boolean(kMoneyIsRefunded);
  record.IsRead = boolean(kIsRead);
}

}  // namespace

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
                                       context.settings);
    std::size_t listed = CountAt(reply, {0, 0});
    if (listed == 0) return;
    messages.resize(listed);
    for (std::size_t i = 0; i < listed; ++i) ReadMessage(reply, i, messages[i]);
  });
}

}  // namespace sms
