// The SMS service client: TSendSmsWS and the types its operations exchange.
// Plain C++, UTF-8 std::string throughout; no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include <smsdesk/Client.h>

#include "ServiceConversions.h"

namespace sms {

// The text of every failed exchange.
inline constexpr char kExchangeFailureMessage[] = "خطا در ارتباط با سرويس دهنده";

// Why one exchange failed. The message is the fixed text a user is shown; the detail is
// one technical line beside it (never a password).
struct ExchangeFailureReport {
  std::string message = kExchangeFailureMessage;
  std::string detail;
  // The request reached the service in full: the service may have acted on it.
  bool requestSentInFull = false;
};

// Told once per failed exchange, before the operation returns its failure value.
using FailureNotice = std::function<void(const ExchangeFailureReport& report)>;

struct ServiceContext {
  ServiceSettings settings;
  FailureNotice failureNotice;
  ExchangeTrace trace = {};  // empty: no trace
  // A stop request ends the exchange in progress at once, as a failure: how a caller that
  // runs an operation on another thread abandons it.
  std::stop_token stop = {};
};

// Built-in settings; its notice writes the message and its detail to standard error.
const ServiceContext& DefaultServiceContext();

// Codes of the names the service writes; ASCII case is ignored, -10 for no match.
std::int32_t StrToMessageType(const std::string& text);
std::int32_t StrToLang(const std::string& text);
std::int32_t StrToMessageStatus(const std::string& text);

// The service's names of those codes; the empty text for a code without a name.
std::string_view MessageTypeName(std::int32_t code);
std::string_view LangName(std::int32_t code);
std::string_view MessageStatusName(std::int32_t code);

// One static operation per service operation. Each runs one SOAP exchange; when it
// fails, context.failureNotice is told and the operation returns its failure value.
class TSendSmsWS {
 public:
  TSendSmsWS() = delete;

  // Remaining credit; -1 wrong credentials, -2 inactive user; 0 on failure.
  static double GetCredit(const std::string& userName, const std::string& password,
                          const ServiceContext& context = DefaultServiceContext());

  // Received messages whose read flag equals isRead; -1 on failure.
  static std::int32_t GetInboxCount(const std::string& userName, const std::string& password,
                                    bool isRead,
                                    const ServiceContext& context = DefaultServiceContext());

  // Result code (0 accepted); batchSmsId receives the batch's identifier. -1 on failure.
  static std::int32_t SendBatchSms(const std::string& userName, const std::string& password,
                                   const ArrayOfString& toNumbers, const std::string& fromNumber,
                                   const std::string& messageContent, bool isFlash,
                                   std::int32_t& batchSmsId,
                                   const ServiceContext& context = DefaultServiceContext());

  // Result code (0 delivered); when 0, numbers and deliveryStatus are resized and
  // filled pairwise. -1 on a failure before the code was read.
  static std::int32_t GetBatchDelivery(const std::string& userName, const std::string& password,
                                       std::int32_t batchSmsId, ArrayOfString& numbers,
                                       ArrayOfInteger& deliveryStatus, std::int32_t index,
                                       std::int32_t count,
                                       const ServiceContext& context = DefaultServiceContext());

  // A page of the account's messages; messages is left alone when there are none.
  static void GetMessages(const std::string& userName, const std::string& password,
                          std::int32_t messageType, const ArrayOfString& fromNumbers,
                          std::int32_t index, std::int32_t count, ArrayOfMessageInfoRec& messages,
                          const ServiceContext& context = DefaultServiceContext());
};

}  // namespace sms
