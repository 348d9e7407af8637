// Each message element holds nineteen members, written in alphabetical order of their
// names, so each member is read by its fixed position.
#include "MessageReading.h"

#include "OperationSupport.h"
#include "uSmsUtils.h"

namespace sms {
namespace {

// Each value is the last step of a child path, so kStatus of the third message is read at {0, 0,
// 2, 15}. Two swapped text members would be read without any error.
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

}  // namespace

void ReadMessage(const ReplyDocument& reply, std::size_t message, TMessageInfoRec& record,
                 const MachineZone& zone) {
  // The message's members are reached once; each is then one index into them.
  const ChildReader members(reply, {0, 0, message});
  auto view = [&](MemberPosition member) { return members.ValueViewAt(member); };
  auto text = [&](MemberPosition member) { return std::string(view(member)); };
  auto integer = [&](MemberPosition member) {
    return Required(ParseInteger(view(member)), "a member that is not an integer");
  };
  auto boolean = [&](MemberPosition member) {
    return Required(ParseBoolean(view(member)), "a member that is not a Boolean");
  };

  record.MessageId = integer(kMessageId);
  record.UserId = integer(kUserId);
  record.Tariff = Required(ParseFloat(view(kTariff)), "a tariff that is not a number");
  record.Content = view(kContent);
  record.ActionDateTime = FromServiceClock(
      Required(ParseXsDateTime(view(kActionDateTime), zone), "a time that is not a dateTime"));
  record.MessageType = StrToMessageType(text(kMessageType));
  record.Sender = view(kSender);
  record.Receiver = view(kReceiver);
  record.Flash = boolean(kFlash);
  record.Pages = integer(kPages);
  record.Lang = StrToLang(text(kLang));
  record.Status = StrToMessageStatus(text(kStatus));
  record.Title = view(kTitle);
  record.Count = integer(kCount);
  record.Sent = integer(kSent);
  // Only Description may be missing: the service writes it as a nil, childless element.
  record.Description.clear();
  if (members.HasChildrenAt(kDescription)) record.Description = view(kDescription);
  record.NotSent = integer(kNotSent);
  record.MoneyIsRefunded = boolean(kMoneyIsRefunded);
  record.IsRead = boolean(kIsRead);
}

}  // namespace sms
