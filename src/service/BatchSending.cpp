// Sending one message to a batch of recipients, and the batch's delivery report.
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms {

// A send whose reply never came may still have gone out, and sending again would send twice.
constexpr char kBatchMayHaveBeenAccepted[] =
    "the batch may have been accepted: check the sent messages before sending it again";

// Takes two values from the reply: the result at {0, 0}, which is returned, and the batch
// identifier at {0, 1}, which goes into batchSmsId. Until a reply has been read, batchSmsId keeps
// what the caller put there, so give it a known value beforehand.
std::int32_t TSendSmsWS::SendBatchSms(const std::string& userName, const std::string& password,
                                      const ArrayOfString& toNumbers,
                                      const std::string& fromNumber,
                                      const std::string& messageContent, bool isFlash,
                                      std::int32_t& batchSmsId, const ServiceContext& context) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);
  RequireArgument(messageContent, kMessageTextEmpty);
  // Only an empty list is refused here. The upper limit is checked in cli::SelectRecipients, and
  // the service has its own code for it, 5 in kSendResultTexts.
  if (toNumbers.empty()) throw ServiceArgumentError(kNoRecipients);

  std::int32_t result = -1;
  RunGuarded(context, [&] {
    ReplyDocument reply = SoapExchange({"SendBatchSms",
                                        {TextParameter("userName", userName),
                                         TextParameter("password", password),
                                         TextParameter("fromNumber", fromNumber),
                                         StringArrayParameter("toNumbers", toNumbers),
                                         TextParameter("messageContent", messageContent),
                                         BooleanParameter("isFlash", isFlash),
                                         EmptyParameter("batchSmsId")}},
                                       context);
    // The identifier is read and stored first, so it survives a failure on the result.
    batchSmsId = ParseIntegerOr(ValueAt(reply, {0, 1}), -1);
    // The fallback -1 is worded as a communication error by SendResultText, so a garbled result is
    // not taken for the 0 of an accepted batch.
    result = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
  }, kBatchMayHaveBeenAccepted);
  return result;
}

// numbers and deliveryStatus are outputs, filled only when the service answers 0; after another
// code they still hold what the caller passed in.
std::int32_t TSendSmsWS::GetBatchDelivery(const std::string& userName, const std::string& password,
                                          std::int32_t batchSmsId, ArrayOfString& numbers,
                                          ArrayOfInteger& deliveryStatus, std::int32_t index,
                                          std::int32_t count, const ServiceContext& context) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);

  std::int32_t result = -1;
  RunGuarded(context, [&] {
    ReplyDocument reply = SoapExchange({"GetBatchDelivery",
                                        {TextParameter("userName", userName),
                                         TextParameter("password", password),
                                         IntegerParameter("batchSmsId", batchSmsId),
                                         EmptyParameter("numbers"),
                                         EmptyParameter("deliveryStatus"),
                                         IntegerParameter("index", index),
                                         IntegerParameter("count", count)}},
                                       context);
    result = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
    // Leaves only the lambda: the service's code is still returned below.
    if (result != 0) return;

    // The list of numbers gives the length; the states are paired with it by position.
    std::size_t entries = CountAt(reply, {0, 1});
    // Charged before the arrays grow, so a huge entry count is accounted for before its memory is
    // taken. With a 32-byte std::string, 100 entries come to 3600 bytes.
    reply.Charge(entries * (sizeof(std::string) + sizeof(std::int32_t)),
                 std::to_string(entries) + " delivery entries");
    numbers.resize(entries);
    deliveryStatus.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      numbers[i] = ValueAt(reply, {0, 1, i});
      // The fallback -8 is not in kDeliveryStateTexts, so DeliveryStateText gives an empty text
      // for it, whereas -1 already has a meaning there.
      deliveryStatus[i] = ParseIntegerOr(ValueAt(reply, {0, 2, i}), -8);
    }
  });
  return result;
}

}  // namespace sms
