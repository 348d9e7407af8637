// The service's behaviour behind the five operations, independent of the wire.
// Safe to call from many threads: all state that changes sits behind one mutex. Checking a
// password is slow on purpose, so it reads only the fixed credentials and runs outside the mutex.
// What each account sent and received is kept per account and batches are found by id, so the
// work of a request does not grow with the history of the others; each account keeps its newest
// batches and received messages up to a bound, and older ones are dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Accounts.h"
#include "Clock.h"
#include "Credentials.h"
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

// The batches, and separately the received messages, that each account keeps at most.
inline constexpr std::size_t kHistoryPerAccount = 10000;

// The records one GetMessages returns at most, whatever count it asks for: a bigger page is cut
// to this, so a listing in flight holds about a megabyte however large the account's history.
inline constexpr std::int32_t kMaxListedMessages = 1000;

struct ServiceOptions {
  bool maintenance = false;  // every batch is refused while the service is being updated
  std::size_t historyPerAccount = kHistoryPerAccount;
  std::int32_t maxListedMessages = kMaxListedMessages;
  double replyRate = 0;  // the share of recipients that answer a delivered message
  std::optional<std::uint64_t> replySeed = std::nullopt;  // none: different replies every run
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
  // Newest first, at most maxListedMessages. Listing received messages marks the listed ones read.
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

  // One account's own share of the state.
  struct History {
    std::deque<std::int32_t> batchIds;  // oldest first
    std::deque<Received> received;      // in the order they were stored
    std::map<std::chrono::sys_days, std::int64_t> recipientsByDay;  // today's, for the daily limit
  };

  SendResult Refusal(const Account& account, const History& history, const BatchToSend& batch,
                     const PartCount& parts, TimePoint now) const;
  bool ContainsFilteredWord(const std::string& text) const;
  std::int32_t NextId();
  void StoreBatch(std::int32_t id, Batch batch);
  void StoreReceived(Received message);
  void ScheduleAutoReplies(std::size_t account, const Batch& batch);
  void ScheduleReplies(std::size_t account, const Batch& batch);

  MessageRecord OutRecord(std::int32_t batchId, const Batch& batch, TimePoint now) const;
  MessageRecord InRecord(const Received& message) const;

  const Clock& clock_;
  const ServiceOptions options_;
  const std::vector<std::string> filteredWords_;
  const Credentials credentials_;  // fixed: read without the mutex

  std::mutex mutex_;
  std::vector<Account> accounts_;
  std::vector<History> histories_;  // by account index
  std::unordered_map<std::int32_t, Batch> batches_;
  std::int32_t nextId_ = 1001;
  const std::uint64_t replySeed_;
  std::uint64_t batchesSent_ = 0;  // the replies of a seed follow the order of the batches
};

}  // namespace sandbox
