/*
 * Checks and charges SMS batches against per-account rules, keeps sent and received messages in
 * memory, and works out delivery and replies from the clock, with no background work. Each public
 * call turns the user name and password into an account index, then takes the mutex and uses that
 * index in both accounts_ and histories_. A send passes Refusal, is charged, schedules its replies
 * as received messages with a future arrival time, and is stored last. Queries compare those times
 * with the clock, so a reply appears once its time has come.
 */
#include "SmsService.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace sandbox {
namespace {

constexpr std::string_view kAutoReplyPrefix = "پاسخ خودکار: ";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can be where char is signed.
std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Index counts from 1; a start before 1 is read as 1 and a count below 1 gives nothing.
template <typename Item>
std::vector<Item> Page(std::vector<Item> items, std::int32_t index, std::int32_t count) {
  // Clamping before the subtraction keeps even the smallest index from overflowing. With 5 items,
  // index 2 and count 3, first is 1 and last is 4, giving the second to fourth items.
  const std::size_t first = static_cast<std::size_t>(std::max(index, 1) - 1);
  if (count < 1 || first >= items.size()) return {};
  const std::size_t last = std::min(items.size(), first + static_cast<std::size_t>(count));
  return {std::make_move_iterator(items.begin() + first), std::make_move_iterator(items.begin() + last)};
}

// Goes by encoding, not by language: French text within the GSM alphabet counts as EN, and one
// emoji makes a text FA. An empty text is EN.
MessageLang LangOf(const PartCount& parts) {
  return parts.encoding == TextEncoding::Gsm7 ? MessageLang::EN : MessageLang::FA;
}

std::string JoinNumbers(const std::vector<std::string>& numbers) {
  std::string joined;
  for (const std::string& number : numbers) joined += (joined.empty() ? "" : ",") + number;
  return joined;
}

}  // namespace

// Members are initialised in the order the header declares them, and this relies on it:
// credentials_ reads the accounts before accounts_ moves them away, and histories_ takes its size
// from the filled accounts_. Reordering those declarations would break the constructor.
SmsService::SmsService(AccountsFile accounts, const Clock& clock, ServiceOptions options)
    : clock_(clock),
      options_(options),
      filteredWords_([&] {
        std::vector<std::string> words;
        for (const std::string& word : accounts.filteredWords) words.push_back(AsciiLower(word));
        return words;
      }()),
      credentials_(accounts.accounts),
      accounts_(std::move(accounts.accounts)),
      histories_(accounts_.size()),
      replySeed_(options.replySeed ? *options.replySeed : std::random_device{}()) {
  // Messages present at start arrived an hour apart, the last one an hour ago.
  const TimePoint now = clock_.Now();
  for (std::size_t account = 0; account < accounts_.size(); ++account) {
    const auto& received = accounts_[account].received;
    for (std::size_t i = 0; i < received.size(); ++i) {
      // With three messages the first is dated three hours ago and the last one hour ago, so
      // stored order matches arrival order. No lock is needed while the object is still being
      // constructed.
      const auto hoursAgo = std::chrono::hours(static_cast<int>(received.size() - i));
      StoreReceived({NextId(), account, received[i].sender, received[i].line, received[i].text, now - hoursAgo,
                     received[i].isRead});
    }
  }
}

// Failures share the return value with the balance, as negative codes. An account in a state other
// than Inactive still gets its balance.
double SmsService::GetCredit(const std::string& userName, const std::string& password) {
  const auto index = credentials_.Open(userName, password);
  if (!index) return kCreditWrongCredentials;
  std::lock_guard lock(mutex_);
  const Account& account = accounts_[*index];
  if (account.state == AccountState::Inactive) return kCreditInactiveUser;
  return account.credit;
}

std::int32_t SmsService::GetInboxCount(const std::string& userName, const std::string& password, bool isRead) {
  const auto index = credentials_.Open(userName, password);
  if (!index) return kInboxWrongCredentials;
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_.Now();
  const auto& received = histories_[*index].received;
  // Replies are stored ahead of their arrival, so the time check keeps those still on their way
  // out of the count. Counting leaves the read flags alone.
  return static_cast<std::int32_t>(std::count_if(received.begin(), received.end(), [&](const Received& m) {
    return m.arrivesAt <= now && m.isRead == isRead;
  }));
}

// Matches anywhere in the text, inside longer words too: "win" is found in "Window". The listed
// words were lowered in the constructor, so only the text is lowered here.
bool SmsService::ContainsFilteredWord(const std::string& text) const {
  const std::string lowered = AsciiLower(text);
  return std::any_of(filteredWords_.begin(), filteredWords_.end(),
                     [&](const std::string& word) { return lowered.find(word) != std::string::npos; });
}

// The checks in the order the service makes them; the first that fails decides the code.
SendResult SmsService::Refusal(const Account& account, const History& history, const BatchToSend& batch,
                               const PartCount& parts, TimePoint now) const {
  if (account.state != AccountState::Active) return SendResult::UserBlocked;
  if (!account.webServiceEnabled) return SendResult::WebServiceDisabled;

  // An unknown number must return before line is dereferenced. The kind is tested before the
  // active flag, so an inactive public line is reported as PublicLine.
  const SenderLine* line = account.FindLine(batch.fromNumber);
  if (line == nullptr) return SendResult::LineInactive;
  if (line->kind == LineKind::Public) return SendResult::PublicLine;
  if (!line->active) return SendResult::LineInactive;

  if (batch.toNumbers.empty() || batch.toNumbers.size() > kMaxRecipients) return SendResult::RecipientCount;
  if (batch.isFlash && !line->flash) return SendResult::NotSupported;
  if (ContainsFilteredWord(batch.messageContent)) return SendResult::FilteredWord;

  const auto recipients = std::ssize(batch.toNumbers);
  // Looks the day up with find because history is const here; a day without an entry means nothing
  // has been sent yet.
  const auto today = history.recipientsByDay.find(ServiceDay(now));
  const std::int64_t sentToday = today == history.recipientsByDay.end() ? 0 : today->second;
  // Reaching the limit exactly is allowed: with a limit of 100 and 60 sent today, 40 more pass and
  // 41 are refused. A number listed twice counts twice.
  if (sentToday + recipients > account.dailyLimit) {
    return SendResult::DailyLimit;
  }
  // Must stay the same formula as the cost charged in SendBatchSms. Three recipients, two parts
  // and a tariff of 10 need 60, and a credit of exactly 60 is enough.
  if (static_cast<double>(recipients) * parts.parts * account.tariff > account.credit) {
    return SendResult::NotEnoughCredit;
  }
  return SendResult::Accepted;
}

SendOutcome SmsService::SendBatchSms(const BatchToSend& batch) {
  if (options_.maintenance) return {SendResult::Maintenance, 0};

  const auto found = credentials_.Open(batch.userName, batch.password);
  if (!found) return {SendResult::WrongCredentials, 0};
  // Held from the checks through to storing the batch, so two sends at once cannot both pass on
  // the same credit or the same remaining daily allowance.
  std::lock_guard lock(mutex_);
  const std::size_t accountIndex = *found;
  Account& account = accounts_[accountIndex];
  History& history = histories_[accountIndex];

  const TimePoint now = clock_.Now();
  const PartCount parts = CountParts(batch.messageContent);
  if (const SendResult refusal = Refusal(account, history, batch, parts, now); refusal != SendResult::Accepted) {
    return {refusal, 0};
  }

  const double cost = static_cast<double>(batch.toNumbers.size()) * parts.parts * account.tariff;
  account.credit -= cost;
  // Only today's count decides the limit; earlier days are forgotten.
  const std::chrono::sys_days today = ServiceDay(now);
  history.recipientsByDay.erase(history.recipientsByDay.begin(), history.recipientsByDay.lower_bound(today));
  history.recipientsByDay[today] += std::ssize(batch.toNumbers);

  // One such recipient holds the whole batch, not just its own copy.
  const bool held = std::any_of(batch.toNumbers.begin(), batch.toNumbers.end(), HoldsBatchInQueue);
  const std::int32_t id = NextId();
  Batch stored{accountIndex, batch.fromNumber, batch.toNumbers, batch.messageContent, batch.isFlash, parts, cost,
               now, held};
  // Both scheduling steps read stored, so they have to run before it is moved into StoreBatch.
  ScheduleAutoReplies(accountIndex, stored);
  ScheduleReplies(accountIndex, stored);
  StoreBatch(id, std::move(stored));
  return {SendResult::Accepted, id};
}

// Batches and received messages draw from this one sequence, so an id is not shared between the
// two kinds. Callers hold the mutex, except the constructor.
std::int32_t SmsService::NextId() { return nextId_++; }

void SmsService::StoreBatch(std::int32_t id, Batch batch) {
  History& history = histories_[batch.account];
  history.batchIds.push_back(id);
  batches_.emplace(id, std::move(batch));
  // The id leaves the deque and the map together. GetMessages looks up each listed id with at(),
  // which would throw if a dropped batch left its id behind.
  while (history.batchIds.size() > options_.historyPerAccount) {
    batches_.erase(history.batchIds.front());
    history.batchIds.pop_front();
  }
}

void SmsService::StoreReceived(Received message) {
  // Picks the account's queue before message is moved from. The bound drops the earliest stored
  // message, which need not be the earliest to arrive, and messages still on their way count
  // towards it.
  auto& received = histories_[message.account].received;
  received.push_back(std::move(message));
  while (received.size() > options_.historyPerAccount) received.pop_front();
}

// The auto-reply number answers each copy it receives once that copy reaches it.
void SmsService::ScheduleAutoReplies(std::size_t account, const Batch& batch) {
  for (const std::string& recipient : batch.recipients) {
    if (recipient != kAutoReplyNumber) continue;
    // The sent batch is turned round: the recipient becomes the sender and the sending line
    // becomes the receiver. A number listed twice gets two replies.
    StoreReceived({NextId(), account, recipient, batch.line, std::string(kAutoReplyPrefix) + batch.content,
                   batch.sentAt + kReachesHandsetAfter, false});
  }
}

// A share of the recipients that get the message answer it a while after it reaches them,
// with one of a few texts, two of them opt-out keywords. Each recipient's choice comes from
// the seed, the batch's place in the order sent and the recipient's place in the batch, so a
// seed gives the same replies to the same sends.
void SmsService::ScheduleReplies(std::size_t account, const Batch& batch) {
  static constexpr std::string_view kReplies[] = {"لغو", "ممنون، رسید", "stop", "کی می‌رسد؟", "انصراف",
                                                  "لطفا تماس بگیرید"};
  // Counted before any early return, so the ordinal is the batch's place among all accepted sends,
  // across accounts, whatever the reply rate.
  const std::uint64_t ordinal = batchesSent_++;
  if (options_.replyRate <= 0) return;
  for (std::size_t position = 0; position < batch.recipients.size(); ++position) {
    const std::string& recipient = batch.recipients[position];
    if (recipient == kAutoReplyNumber) continue;
    // Asks for the state a day after sending instead of the state now, as the batch has only just
    // been sent.
    if (RecipientState(recipient, std::chrono::hours(24)) != DeliveryState::Delivered) continue;
    // A fresh generator for each recipient means that skipping one does not shift the choices of
    // the others. std::seed_seq keeps only the low 32 bits of each value, so seeds that differ
    // only above those bits give the same replies.
    std::seed_seq seeds{replySeed_, ordinal, static_cast<std::uint64_t>(position)};
    std::mt19937_64 random(seeds);
    // The draw is below 1, so a rate of 1 makes every delivered recipient answer. The draws for
    // chance, text and delay share one generator, so changing their order changes what a seed
    // produces.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= options_.replyRate) continue;
    const std::string_view text = kReplies[std::uniform_int_distribution<std::size_t>(0, std::size(kReplies) - 1)(random)];
    const auto delay = std::chrono::seconds(std::uniform_int_distribution<int>(60, 300)(random));
    StoreReceived({NextId(), account, recipient, batch.line, std::string(text),
                   batch.sentAt + kReachesHandsetAfter + delay, false});
  }
}

DeliveryReport SmsService::GetBatchDelivery(const std::string& userName, const std::string& password,
                                            std::int32_t batchSmsId, std::int32_t index, std::int32_t count) {
  const auto accountIndex = credentials_.Open(userName, password);
  if (!accountIndex) return {DeliveryResult::UnknownBatch, {}, {}};
  std::lock_guard lock(mutex_);
  const auto found = batches_.find(batchSmsId);
  // Another account's batch gets the same answer as an id that does not exist, so a caller cannot
  // tell the two apart.
  if (found == batches_.end() || found->second.account != *accountIndex) {
    return {DeliveryResult::UnknownBatch, {}, {}};
  }

  const Batch& batch = found->second;
  const auto sinceSending = clock_.Now() - batch.sentAt;
  DeliveryReport report{ReportResult(batch.heldInQueue, sinceSending), {}, {}};
  if (report.result != DeliveryResult::Done) return report;

  // Page works on a copy, leaving the stored recipients whole. States are added in the order of
  // the paged numbers, so both lists match position by position.
  report.numbers = Page(batch.recipients, index, count);
  for (const std::string& number : report.numbers) report.states.push_back(RecipientState(number, sinceSending));
  return report;
}

MessageRecord SmsService::OutRecord(std::int32_t batchId, const Batch& batch, TimePoint now) const {
  const Account& account = accounts_[batch.account];
  const auto sinceSending = now - batch.sentAt;

  MessageRecord record;
  record.messageId = batchId;
  record.userId = account.userId;
  // Holds the charge for the whole batch, not the account's rate per part.
  record.tariff = batch.cost;
  record.content = batch.content;
  record.actionTime = clock_.WallTimeOf(batch.sentAt);
  record.type = MessageType::Out;
  record.sender = batch.line;
  record.receiver = JoinNumbers(batch.recipients);
  record.flash = batch.flash;
  record.pages = batch.parts.parts;
  record.lang = LangOf(batch.parts);
  // Dereferenced without a check because Refusal accepts a batch only when its line is found in
  // the account.
  record.title = account.FindLine(batch.line)->title;
  record.count = static_cast<std::int32_t>(batch.recipients.size());
  for (const std::string& recipient : batch.recipients) {
    const DeliveryState state = RecipientState(recipient, sinceSending);
    // Recipients neither delivered nor failed yet are in neither total, so sent and notSent can
    // add up to less than count.
    record.sent += state == DeliveryState::Delivered ? 1 : 0;
    record.notSent += IsFailure(state) ? 1 : 0;
  }
  // A queued batch is settled first. NotSent needs every recipient to have failed: with two
  // failures out of three the status stays at its default, Pending, as it does when all are
  // delivered.
  if (ReportResult(batch.heldInQueue, sinceSending) == DeliveryResult::InOperatorQueue) {
    record.status = MessageStatus::WaitForSend;
  } else if (record.notSent == record.count) {
    record.status = MessageStatus::NotSent;
  }
  record.isRead = true;
  return record;
}

MessageRecord SmsService::InRecord(const Received& message) const {
  const Account& account = accounts_[message.account];
  const PartCount parts = CountParts(message.text);

  MessageRecord record;
  record.messageId = message.messageId;
  record.userId = account.userId;
  record.content = message.text;
  record.actionTime = clock_.WallTimeOf(message.arrivesAt);
  record.type = MessageType::In;
  record.sender = message.sender;
  record.receiver = message.line;
  record.pages = parts.parts;
  record.lang = LangOf(parts);
  record.title = account.FindLine(message.line)->title;
  record.sent = 1;
  record.isRead = message.isRead;
  return record;
}

std::vector<MessageRecord> SmsService::GetMessages(const MessageQuery& query) {
  const auto found = credentials_.Open(query.userName, query.password);
  if (!found) return {};
  std::lock_guard lock(mutex_);
  History& history = histories_[*found];

  const TimePoint now = clock_.Now();
  const auto onAskedLine = [&](const std::string& line) {
    return query.lines.empty() || std::find(query.lines.begin(), query.lines.end(), line) != query.lines.end();
  };

  // A count of zero or below passes through unchanged, and both branches below then list nothing.
  const std::int32_t count = std::min(query.count, options_.maxListedMessages);
  std::vector<MessageRecord> records;
  if (query.messageType == static_cast<std::int32_t>(MessageType::Out)) {
    // Newest first, and only as far as the page reaches: records are built for the listed batches alone.
    const std::int64_t skip = std::max(query.index, 1) - 1;
    std::int64_t seen = 0;
    for (auto id = history.batchIds.rbegin(); id != history.batchIds.rend(); ++id) {
      if (std::ssize(records) >= count) break;
      const Batch& batch = batches_.at(*id);
      // The line test comes first, so seen counts only batches on the asked lines. With index 3,
      // skip is 2: the two newest matches are passed over and the third is the first listed.
      if (onAskedLine(batch.line) && seen++ >= skip) records.push_back(OutRecord(*id, batch, now));
    }
    return records;
  }
  if (query.messageType != static_cast<std::int32_t>(MessageType::In)) return {};  // nothing is ever scheduled

  // Pointers let the read flag be set on the stored messages themselves. They stay valid because
  // nothing is added to or removed from the deque while the lock is held.
  std::vector<Received*> matching;
  for (Received& message : history.received) {
    if (message.arrivesAt <= now && onAskedLine(message.line)) matching.push_back(&message);
  }
  // Replies are stored when the batch is sent but arrive after differing delays, so stored order
  // is not arrival order. Messages arriving at the same moment keep their stored order.
  std::stable_sort(matching.begin(), matching.end(),
                   [](const Received* a, const Received* b) { return a->arrivesAt > b->arrivesAt; });
  for (Received* message : Page(std::move(matching), query.index, count)) {
    // The record is built before the flag changes, so a message shows as unread the first time it
    // is listed and as read from then on.
    records.push_back(InRecord(*message));
    message->isRead = true;
  }
  return records;
}

}  // namespace sandbox
