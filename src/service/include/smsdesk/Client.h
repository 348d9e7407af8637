// The SMS service's client: one call per operation, each one SOAP exchange that gives its
// value or its failure. Plain C++, UTF-8 std::string throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <smsdesk/Outcome.h>
#include <smsdesk/ReplyDate.h>
#include <smsdesk/ServiceSettings.h>
#include <smsdesk/ServiceTypes.h>

namespace sms {

class ConnectionPool;
class ReplyParsers;

// SendBatchSms's reply: the result code (0 accepted) and the batch's identifier (-1 when
// the service wrote none that reads as a number).
struct SendResult {
  std::int32_t code;
  std::int32_t batchId;

  friend bool operator==(const SendResult&, const SendResult&) = default;
};

// GetBatchDelivery's reply: the result code (0 delivered) and, only for 0, each recipient's
// number and state, pairwise.
struct DeliveryPage {
  std::int32_t code;
  ArrayOfString numbers;
  ArrayOfInteger states;

  friend bool operator==(const DeliveryPage&, const DeliveryPage&) = default;
};

// A page of GetMessages with the reply's Date header: the service's clock as it wrote the
// page, for reading its listed times against this machine's (empty without the header).
struct MessagePage {
  ArrayOfMessageInfoRec messages;
  std::optional<ReplyDate> date;
};

// Every call is a new connection and shares nothing with another, so one client serves
// any number of threads. With keep-alive on in the settings, the calls of one client (and of
// its copies) share the connections it keeps, still from any number of threads. The
// service's own codes (wrong credentials, a refused send) are values; a Failure is only an
// exchange that did not complete. Blank required arguments throw ServiceArgumentError
// before anything is sent.
class Client {
 public:
  // trace, when set, is shown each request and reply with the passwords masked. A stop
  // request ends the call in progress at once, as an Abandoned failure.
  explicit Client(ServiceSettings settings, ExchangeTrace trace = {}, std::stop_token stop = {});

  // Remaining credit; -1 wrong credentials, -2 inactive user.
  Outcome<double> GetCredit(const std::string& userName, const std::string& password) const;

  // Received messages whose read flag equals isRead; -1 wrong credentials.
  Outcome<std::int32_t> GetInboxCount(const std::string& userName, const std::string& password,
                                      bool isRead) const;

  Outcome<SendResult> SendBatchSms(const std::string& userName, const std::string& password,
                                   const ArrayOfString& to, const std::string& from,
                                   const std::string& text, bool isFlash) const;

  Outcome<DeliveryPage> GetBatchDelivery(const std::string& userName, const std::string& password,
                                         std::int32_t batchId, std::int32_t index,
                                         std::int32_t count) const;

  // A page of the account's messages of one type, from the numbers given (none: all).
  Outcome<ArrayOfMessageInfoRec> GetMessages(const std::string& userName,
                                             const std::string& password, std::int32_t type,
                                             const ArrayOfString& fromNumbers, std::int32_t index,
                                             std::int32_t count) const;

  // The same page with the reply's Date header beside it.
  Outcome<MessagePage> GetMessagePage(const std::string& userName, const std::string& password,
                                      std::int32_t type, const ArrayOfString& fromNumbers,
                                      std::int32_t index, std::int32_t count) const;

  const ServiceSettings& Settings() const { return settings_; }
  const ExchangeTrace& Trace() const { return trace_; }
  std::stop_token StopToken() const { return stop_; }
  // The connections kept between calls; null with keep-alive off.
  ConnectionPool* Connections() const { return connections_.get(); }
  // The reply parsers kept between calls.
  ReplyParsers& Parsers() const { return *parsers_; }

 private:
  ServiceSettings settings_;
  ExchangeTrace trace_;
  std::stop_token stop_;
  std::shared_ptr<ConnectionPool> connections_;
  std::shared_ptr<ReplyParsers> parsers_;
};

}  // namespace sms
