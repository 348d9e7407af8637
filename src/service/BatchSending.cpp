// Sending one message to a batch of recipients, and the batch's delivery report.
#include "ClientReads.h"
#include "OperationSupport.h"
#include "SoapExchange.h"

namespace sms::reads {

// A send whose reply never came may still have gone out, and sending again would send twice.
constexpr char kBatchMayHaveBeenAccepted[] =
    "the batch may have been accepted: check the sent messages before sending it again";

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
        batchId = ParseIntegerOr(ValueAt(reply, {0, 1}), -1);
        partRead = true;
        result = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
      },
      kBatchMayHaveBeenAccepted);
  return AfterPartOfTheValue(std::move(failure), partRead);
}

std::optional<Failure> BatchDelivery(const Client& client, const std::string& userName,
                                     const std::string& password, std::int32_t batchId,
                                     std::int32_t index, std::int32_t count, std::int32_t& result,
                                     ArrayOfString& numbers, ArrayOfInteger& states) {
  RequireArgument(userName, kUserNameEmpty);
  RequireArgument(password, kPasswordEmpty);

  bool partRead = false;
  auto failure = Guarded([&] {
    ReplyDocument reply =
        SoapExchange({"GetBatchDelivery",
                      {TextParameter("userName", userName), TextParameter("password", password),
                       IntegerParameter("batchSmsId", batchId), EmptyParameter("numbers"),
                       EmptyParameter("deliveryStatus"), IntegerParameter("index", index),
                       IntegerParameter("count", count)}}, client);
    result = ParseIntegerOr(ValueAt(reply, {0, 0}), -1);
    if (result != 0) return;
    partRead = true;

    // The list of numbers gives the length; the states are paired with it by position.
    std::size_t entries = CountAt(reply, {0, 1});
    reply.Charge(entries * (sizeof(std::string) + sizeof(std::int32_t)),
                 std::to_string(entries) + " delivery entries");
    numbers.resize(entries);
    states.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      numbers[i] = ValueAt(reply, {0, 1, i});
      states[i] = ParseIntegerOr(ValueAt(reply, {0, 2, i}), -8);
    }
  });
  return AfterPartOfTheValue(std::move(failure), partRead);
}

}  // namespace sms::reads
