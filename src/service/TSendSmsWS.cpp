// The static operations over Client: each tells the context's notice of a failure and
// gives its failure value, with whatever the call read before it failed.
#include "ClientReads.h"
#include "uSmsUtils.h"

namespace sms {
namespace {

Client ClientOf(const ServiceContext& context) {
  return Client(context.settings, context.trace, context.stop);
}

void Notify(const ServiceContext& context, const std::optional<Failure>& failure) {
  if (!failure || !context.failureNotice) return;
  context.failureNotice(
      ExchangeFailureReport{.message = kExchangeFailureMessage,
                            .detail = failure->detail,
                            .requestSentInFull = failure->requestSentInFull});
}

}  // namespace

double TSendSmsWS::GetCredit(const std::string& userName, const std::string& password,
                             const ServiceContext& context) {
  double credit = 0.0;
  Notify(context, reads::Credit(ClientOf(context), userName, password, credit));
  return credit;
}

std::int32_t TSendSmsWS::GetInboxCount(const std::string& userName, const std::string& password,
                                       bool isRead, const ServiceContext& context) {
  std::int32_t count = -1;
  Notify(context, reads::InboxCount(ClientOf(context), userName, password, isRead, count));
  return count;
}

std::int32_t TSendSmsWS::SendBatchSms(const std::string& userName, const std::string& password,
                                      const ArrayOfString& toNumbers, const std::string& fromNumber,
                                      const std::string& messageContent, bool isFlash,
                                      std::int32_t& batchSmsId, const ServiceContext& context) {
  std::int32_t result = -1;
  Notify(context, reads::SendBatch(ClientOf(context), userName, password, toNumbers, fromNumber,
                                   messageContent, isFlash, result, batchSmsId));
  return result;
}

std::int32_t TSendSmsWS::GetBatchDelivery(const std::string& userName, const std::string& password,
                                          std::int32_t batchSmsId, ArrayOfString& numbers,
                                          ArrayOfInteger& deliveryStatus, std::int32_t index,
                                          std::int32_t count, const ServiceContext& context) {
  std::int32_t result = -1;
  Notify(context, reads::BatchDelivery(ClientOf(context), userName, password, batchSmsId, index,
                                       count, result, numbers, deliveryStatus));
  return result;
}

void TSendSmsWS::GetMessages(const std::string& userName, const std::string& password,
                             std::int32_t messageType, const ArrayOfString& fromNumbers,
                             std::int32_t index, std::int32_t count,
                             ArrayOfMessageInfoRec& messages, const ServiceContext& context) {
  Notify(context, reads::Messages(ClientOf(context), userName, password, messageType, fromNumbers,
                                  index, count, messages));
}

}  // namespace sms
