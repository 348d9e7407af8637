#include <smsdesk/Client.h>

#include "ClientReads.h"
#include "ConnectionPool.h"
#include "ReplyParser.h"

namespace sms {
namespace {

// The value read, or the failure that stopped the reading; never a value read in part.
template <class T>
Outcome<T> OutcomeOf(std::optional<Failure> failure, T value) {
  if (failure) return std::move(*failure);
  return value;
}

}  // namespace

Client::Client(ServiceSettings settings, ExchangeTrace trace, std::stop_token stop)
    : settings_(std::move(settings)),
      trace_(std::move(trace)),
      stop_(std::move(stop)),
      parsers_(std::make_shared<ReplyParsers>()) {
  if (settings_.keepAlive) connections_ = std::make_shared<ConnectionPool>();
}

Outcome<double> Client::GetCredit(const std::string& userName, const std::string& password) const {
  double credit = 0.0;
  auto failure = reads::Credit(*this, userName, password, credit);
  return OutcomeOf(std::move(failure), credit);
}

Outcome<std::int32_t> Client::GetInboxCount(const std::string& userName,
                                            const std::string& password, bool isRead) const {
  std::int32_t count = -1;
  auto failure = reads::InboxCount(*this, userName, password, isRead, count);
  return OutcomeOf(std::move(failure), count);
}

Outcome<SendResult> Client::SendBatchSms(const std::string& userName, const std::string& password,
                                         const ArrayOfString& to, const std::string& from,
                                         const std::string& text, bool isFlash) const {
  SendResult result{-1, -1};
  auto failure = reads::SendBatch(*this, userName, password, to, from, text, isFlash, result.code,
                                  result.batchId);
  return OutcomeOf(std::move(failure), result);
}

Outcome<DeliveryPage> Client::GetBatchDelivery(const std::string& userName,
                                               const std::string& password, std::int32_t batchId,
                                               std::int32_t index, std::int32_t count) const {
  DeliveryPage page{-1, {}, {}};
  auto failure = reads::BatchDelivery(*this, userName, password, batchId, index, count, page.code,
                                      page.numbers, page.states);
  return OutcomeOf(std::move(failure), std::move(page));
}

Outcome<ArrayOfMessageInfoRec> Client::GetMessages(const std::string& userName,
                                                   const std::string& password, std::int32_t type,
                                                   const ArrayOfString& fromNumbers,
                                                   std::int32_t index, std::int32_t count) const {
  ArrayOfMessageInfoRec messages;
  auto failure =
      reads::Messages(*this, userName, password, type, fromNumbers, index, count, messages);
  return OutcomeOf(std::move(failure), std::move(messages));
}

Outcome<MessagePage> Client::GetMessagePage(const std::string& userName, const std::string& password,
                                            std::int32_t type, const ArrayOfString& fromNumbers,
                                            std::int32_t index, std::int32_t count) const {
  MessagePage page;
  auto failure = reads::Messages(*this, userName, password, type, fromNumbers, index, count,
                                 page.messages, &page.date);
  return OutcomeOf(std::move(failure), std::move(page));
}

}  // namespace sms
