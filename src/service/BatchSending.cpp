// Sending one message to a batch of recipients, and the batch's delivery report.
#include <algorithm>
#include <type_traits>

#include "ClientReads.h"
#include "FailureText.h"
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms::reads {

std::optional<Failure> SendBatch(const Client& client, const std::string& userName,
                                 const std::string& password, const ArrayOfString& to,
                                 const std::string& from, const std::string& text, bool isFlash,
                                 std::int32_t& result, std::int32_t& batchId) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);
  RequireArgument(text, kMessageTextEmpty);
  if (to.empty()) throw ServiceArgumentError(kNoRecipients);

  bool partRead = false;
  auto failure = Guarded(
      [&] {
        ReplyDocument reply =
            SoapExchange({"SendBatchSms",
                          {TextParameter("userName", userName), TextParameter("password", password),
                           TextParameter("fromNumber", from), StringArrayParameter("toNumbers", to),
                           TextParameter("messageContent", text),
                           BooleanParameter("isFlash", isFlash), EmptyParameter("batchSmsId")}}, client);
        const std::string idText = ValueAt(reply, {0, 1});
        batchId = ParseIntegerOr(idText, -1);
        partRead = true;
        const std::int32_t code = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
        // An acceptance under an id no later call can name is not the service's answer, and
        // says nothing of whether the service acted; the result stays the failure's -1.
        if (code == 0 && batchId <= 0) {
          throw ReplyFailure(FailureKind::NotServiceReply,
                             "the reply accepts the batch under the id \"" + OneLine(idText, 40) +
                                 "\", which is not a positive 32-bit integer");
        }
        result = code;
      },
      kBatchMayHaveBeenAccepted);
  return AfterPartOfTheValue(std::move(failure), partRead);
}

namespace {

// A state as the 32-bit integer rule reads it, or as written in 64 bits; -8 for any other text.
template <class State>
State StateOf(std::string_view text) {
  if constexpr (std::is_same_v<State, std::int32_t>) {
    return ParseIntegerOr(text, -8);
  } else {
    return ParseWideInteger(text).value_or(-8);
  }
}

template <class State>
std::optional<Failure> ReadBatchDelivery(const Client& client, const std::string& userName,
                                         const std::string& password, std::int32_t batchId,
                                         std::int32_t index, std::int32_t count, std::int32_t& result,
                                         ArrayOfString& numbers, std::vector<State>& states) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);

  // A page of more entries than asked is refused as it is read, so memory stays bounded
  // whatever the service sends.
  const auto asked = static_cast<std::size_t>(std::max(count, 0));
  bool partRead = false;
  auto failure = Guarded([&] {
    ReplyDocument reply =
        SoapExchange({"GetBatchDelivery",
                      {TextParameter("userName", userName), TextParameter("password", password),
                       IntegerParameter("batchSmsId", batchId), EmptyParameter("numbers"),
                       EmptyParameter("deliveryStatus"), IntegerParameter("index", index),
                       IntegerParameter("count", count)}},
                     client, nullptr, asked);
    result = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
    if (result != 0) return;
    partRead = true;

    // The list of numbers gives the length; the states are paired with it by position.
    std::size_t entries = CountAt(reply, {0, 1});
    if (entries > asked) ThrowOverListBound(asked);
    reply.Charge(entries * (sizeof(std::string) + sizeof(State)),
                 std::to_string(entries) + " delivery entries");
    numbers.resize(entries);
    states.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      numbers[i] = ValueAt(reply, {0, 1, i});
      states[i] = StateOf<State>(ValueViewAt(reply, {0, 2, i}));
    }
  });
  return AfterPartOfTheValue(std::move(failure), partRead);
}

}  // namespace

std::optional<Failure> BatchDelivery(const Client& client, const std::string& userName,
                                     const std::string& password, std::int32_t batchId,
                                     std::int32_t index, std::int32_t count, std::int32_t& result,
                                     ArrayOfString& numbers, ArrayOfInteger& states) {
  return ReadBatchDelivery(client, userName, password, batchId, index, count, result, numbers, states);
}

std::optional<Failure> BatchDelivery(const Client& client, const std::string& userName,
                                     const std::string& password, std::int32_t batchId,
                                     std::int32_t index, std::int32_t count, std::int32_t& result,
                                     ArrayOfString& numbers, std::vector<DeliveryState>& states) {
  return ReadBatchDelivery(client, userName, password, batchId, index, count, result, numbers, states);
}

}  // namespace sms::reads
