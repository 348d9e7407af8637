// The service's behaviour behind the five operations, independent of the wire.
// Safe to call from many threads: all state that changes sits behind one mutex. Checking a
// password is slow on purpose, so it reads only the fixed credentials and runs outside the mutex.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Clock.h"
#include "DeliveryProgress.h"
#include "MessageRecord.h"
#include "PartCount.h"

namespace sandbox {

enum class SendResult : std::int32_t {
  Accepted = 0,
  WrongCredentials = 1,
  UserBlocked = 2,  // also for an account that is not active
  PublicLine = 3,
  DailyLimit = 4,
  RecipientCount = 5,  // none, or more than kMaxRecipients
  LineInactive = 6,    // also for a number that is not one of the account's lines
  FilteredWord = 7,
  NotEnoughCredit = 8,
  Maintenance = 9,
  WebServiceDisabled = 10,
  NotSupported = 11,  // a flash message from a line that cannot send flash
};

inline constexpr double kCreditWrongCredentials = -1;
inline constexpr double kCreditInactiveUser = -2;
inline constexpr std::int32_t kInboxWrongCredentials = -1;
inline constexpr std::size_t kMaxRecipients = 100;

struct ServiceOptions {
  bool maintenance = false;  // every batch is refused while the service is being updated
};

struct BatchToSend {
  std::string userName;
  std::string password;
  std::string fromNumber;
  std::vector<std::string> toNumbers;
  std::string messageContent;
  bool isFlash = false;
};

struct SendOutcome {
  SendResult result;
  std::int32_t batchSmsId;  // 0 unless accepted
};

struct DeliveryReport {
  DeliveryResult result;
  std::vector<std::string> numbers;
  std::vector<DeliveryState> states;
};

struct MessageQuery {
  std::string userName;
  std::string password;
  std::int32_t messageType = 0;
  std::vector<std::string> lines;  // none means every line of the account
  std::int32_t index = 1;          // the first message is 1
  std::int32_t count = 0;
};

class SmsService {
 public:
  SmsService(AccountsFile accounts, const Clock& clock, ServiceOptions options = {});

  double GetCredit(const std::string& userName, const std::string& password);
  std::int32_t GetInboxCount(const std::string& userName, const std::string& password, bool isRead);
  SendOutcome SendBatchSms(const BatchToSend& batch);
  DeliveryReport GetBatchDelivery(const std::string& userName, const std::string& password,
                                  std::int32_t batchSmsId, std::int32_t index, std::int32_t count);
  // Newest first. Listing received messages marks the listed ones read.
  std::vector<MessageRecord> GetMessages(const MessageQuery& query);

 private:
  struct Batch {
    std::size_t account;
    std::string line;
    std::vector<std::string> recipients;
    std::string content;
    bool flash;
    PartCount parts;
    double cost;
    TimePoint sentAt;
    bool heldInQueue;
  };

  struct Received {
    std::int32_t messageId;
    std::size_t account;
    std::string sender;
    std::string line;
    std::string text;
    TimePoint arrivesAt;
    bool isRead;
  };

  // The index of the account these credentials open, if any. Reads only the user names and
  // password hashes, which nothing changes after construction; call it without the mutex.
  std::optional<std::size_t> Authenticate(const std::string& userName, const std::string& password) const;
  SendResult Refusal(const Account& account, std::size_t accountIndex, const BatchToSend& batch,
                     const PartCount& parts, TimePoint now) const;
  bool ContainsFilteredWord(const std::string& text) const;
  std::int64_t RecipientsSentOn(std::size_t account, std::chrono::sys_days day) const;
  std::int32_t NextId();
  void ScheduleAutoReplies(std::size_t account, const Batch& batch);

  MessageRecord OutRecord(std::int32_t batchId, const Batch& batch, TimePoint now) const;
  MessageRecord InRecord(const Received& message) const;

  const Clock& clock_;
  const ServiceOptions options_;
  const std::vector<std::string> filteredWords_;

  std::mutex mutex_;
  std::vector<Account> accounts_;
  std::map<std::int32_t, Batch> batches_;
  std::vector<Received> received_;
  std::int32_t nextId_ = 1001;
};

}  // namespace sandbox
