#include "InboxDesk.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "InboxPages.h"
#include "JournalGuard.h"
#include "JournalTime.h"
#include "PersianFolding.h"
#include "Reconciliation.h"
#include "RecipientList.h"
#include "ServiceConversions.h"
#include "Sqlite.h"

namespace smsdesk::sending {

namespace {

constexpr std::int32_t kReceivedType = 1;  // "In" as the service's list codes it

// The service lists times in whole seconds: a reply listed in the second its batch was
// written may read as a little before it.
constexpr std::chrono::seconds kListedTimeResolution{1};

// Kept rows are read through one column list, so that every reader builds the same record.
// What a message answers is looked up once per batch (AnsweredBatches), not joined per row:
// most messages answer nothing, and many answer the same batch.
constexpr char kMessageColumns[] =
    "m.message_id, m.sender, m.line, m.text, m.received_utc_ms, m.read, m.keyword_opt_out, m.answers_batch, "
    "ct.id, ct.name";
// The contact is looked up as the message is read, so that one added later is named too.
constexpr char kMessageFrom[] = " FROM received_messages m LEFT JOIN contacts ct ON ct.number = m.sender";

// The batches messages answer, by journal row, each read once.
class AnsweredBatches {
 public:
  explicit AnsweredBatches(SqliteDatabase& database)
      : query_(database.Prepare(
            "SELECT b.batch_id, b.written_utc, (SELECT c.name FROM campaign_batches cb JOIN campaigns c ON "
            "c.id = cb.campaign WHERE cb.journal_batch = b.id LIMIT 1) FROM batches b WHERE b.id = ?")) {}

  const AnsweredBatch& Of(std::int64_t row) {
    if (const auto found = known_.find(row); found != known_.end()) return found->second;
    AnsweredBatch batch;
    batch.row = row;
    query_.Reset();
    if (Bind(query_, row).Step()) {
      if (const auto id = query_.OptionalInteger(0)) batch.batchId = static_cast<std::int32_t>(*id);
      batch.writtenUtc = ParseUtcText(query_.Text(1)).value_or(UtcTime{});
      batch.campaign = query_.OptionalText(2);
    }
    return known_.emplace(row, std::move(batch)).first->second;
  }

 private:
  SqliteStatement query_;
  std::unordered_map<std::int64_t, AnsweredBatch> known_;
};

// Filled in place, at the end of the list: a message is never built apart and moved in.
void ReadMessage(const SqliteStatement& row, AnsweredBatches& batches, ReceivedMessage& message) {
  message.messageId = static_cast<std::int32_t>(row.Integer(0));
  message.from = row.Text(1);
  message.to = row.Text(2);
  message.text = row.Text(3);
  message.receivedUtc = UtcTime(std::chrono::milliseconds(row.Integer(4)));
  message.read = row.Integer(5) != 0;
  message.optedOut = row.Integer(6) != 0;
  if (const std::optional<std::int64_t> answered = row.OptionalInteger(7)) message.answers = batches.Of(*answered);
  message.contactId = row.OptionalInteger(8);
  if (message.contactId) message.contactName = row.Text(9);
}

// The column List reads after kMessageColumns: the message's text as a search folds it.
constexpr int kFoldedTextColumn = 10;

// Whether a message from a contact misses a word of a search in its text, its sender and its
// contact's name; each name folded once however many of its messages are asked about.
class ContactNameWords {
 public:
  explicit ContactNameWords(const std::vector<std::string>& words) : words_(words) {}

  bool Missing(std::string_view foldedText, const ReceivedMessage& message) {
    if (words_.empty()) return false;
    const auto kept = folded_.try_emplace(*message.contactId);
    std::string& name = kept.first->second;
    if (kept.second) name = FoldedForSearch(message.contactName);
    return std::any_of(words_.begin(), words_.end(), [&](const std::string& word) {
      return foldedText.find(word) == std::string_view::npos && message.from.find(word) == std::string::npos &&
             name.find(word) == std::string::npos;
    });
  }

 private:
  const std::vector<std::string>& words_;
  std::unordered_map<std::int64_t, std::string> folded_;
};

// Newest first, as the list is shown: by time, then by message id, which is one per account.
void NewestFirst(std::vector<ReceivedMessage>& messages) {
  struct Key {
    std::int64_t time;
    std::int32_t id;
    std::uint32_t at;
  };
  std::vector<Key> keys(messages.size());
  for (std::size_t at = 0; at < messages.size(); ++at) {
    keys[at] = {messages[at].receivedUtc.time_since_epoch().count(), messages[at].messageId,
                static_cast<std::uint32_t>(at)};
  }
  const auto newer = [](const Key& a, const Key& b) { return a.time != b.time ? a.time > b.time : a.id > b.id; };
  if (std::is_sorted(keys.begin(), keys.end(), newer)) return;
  std::sort(keys.begin(), keys.end(), newer);
  // Each message moved once, cycle by cycle: place `at` takes the message keys[at] names.
  for (std::size_t start = 0; start < keys.size(); ++start) {
    if (keys[start].at == start) continue;
    ReceivedMessage held = std::move(messages[start]);
    std::size_t at = start;
    while (keys[at].at != start) {
      const std::size_t next = keys[at].at;
      messages[at] = std::move(messages[next]);
      keys[at].at = static_cast<std::uint32_t>(at);
      at = next;
    }
    messages[at] = std::move(held);
    keys[at].at = static_cast<std::uint32_t>(at);
  }
}

// The words of a search, each folded; blanks between them.
std::vector<std::string> SearchWords(const std::string& search) {
  std::vector<std::string> words;
  const std::string folded = FoldedForSearch(search);
  std::size_t start = 0;
  while (start < folded.size()) {
    const std::size_t end = std::min(folded.find_first_of(" \t\r\n", start), folded.size());
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// One page kept in one transaction: the messages not yet kept, what each answers, and the
// opt-outs of keyword replies (keywords folded as FoldedWhole folds them).
class PageKeeper {
 public:
  PageKeeper(SqliteDatabase& database, const Account& account, const std::vector<std::string>& keywords)
      : database_(database), account_(account), keywords_(keywords) {}

  void Keep(const sms::ArrayOfMessageInfoRec& page, InboxSyncResult& result) {
    SqliteTransaction transaction(database_);
    // What it answers is looked up in the insert itself: a message kept already costs the
    // lookup alone, and a new one no second statement.
    KeptStatement insert = database_.Kept(
        "INSERT OR IGNORE INTO received_messages (endpoint, user_name, message_id, sender, line, text, folded_text, "
        "received_utc_ms, read, answers_batch, keyword_opt_out, synced_utc) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "(SELECT b.id FROM batch_recipients r JOIN batches b ON b.id = r.batch WHERE r.number = ?4 AND "
        "b.endpoint = ?1 AND b.user_name = ?2 AND b.state = 'accepted' AND b.written_utc < ?10 "
        "ORDER BY b.written_utc DESC, b.id DESC LIMIT 1), ?11, ?12)");
    KeptStatement optOut = database_.Kept(
        "INSERT OR IGNORE INTO account_opt_outs (endpoint, user_name, number, added_utc, message_id) "
        "VALUES (?, ?, ?, ?, ?)");
    const std::string now = UtcText(UtcNow());
    // The zone read once a page, as the service layer reads one reply's times.
    const std::chrono::seconds zoneOffset = sms::MachineZone().OffsetNow();
    for (const sms::TMessageInfoRec& record : page) {
      if (record.MessageType != kReceivedType) continue;
      const std::string sender = sms::NormaliseRecipient(record.Sender);
      const UtcTime listed = ListedUtc(record.ActionDateTime, zoneOffset);
      const std::string folded = FoldedForSearch(record.Content);
      const std::string whole = FoldedWhole(record.Content);
      const bool keyword = !whole.empty() && std::find(keywords_.begin(), keywords_.end(), whole) != keywords_.end();
      const std::string answeredBefore = UtcText(listed + kListedTimeResolution);

      insert->Reset();
      Bind(insert, Uncopied{account_.endpoint}, Uncopied{account_.userName}, record.MessageId, Uncopied{sender},
           Uncopied{record.Receiver}, Uncopied{record.Content}, Uncopied{folded},
           std::int64_t{listed.time_since_epoch().count()}, record.IsRead, Uncopied{answeredBefore}, keyword,
           Uncopied{now});
      insert->Step();
      if (database_.ChangedRows() == 0) continue;  // kept already
      ++result.added;
      if (keyword) {
        optOut->Reset();
        Bind(optOut, account_.endpoint, account_.userName, sender, now, record.MessageId).Step();
        if (database_.ChangedRows() > 0) result.optOutsAdded.push_back(sender);
      }
    }
    transaction.Commit();
  }

 private:
  SqliteDatabase& database_;
  const Account& account_;
  const std::vector<std::string>& keywords_;
};

std::optional<std::string> CampaignOfRow(SqliteDatabase& database, std::int64_t row) {
  SqliteStatement query = database.Prepare(
      "SELECT c.name FROM campaign_batches cb JOIN campaigns c ON c.id = cb.campaign WHERE cb.journal_batch = ? "
      "LIMIT 1");
  if (!Bind(query, row).Step()) return std::nullopt;
  return query.Text(0);
}

}  // namespace

bool IsOptOutKeyword(std::string_view text, const std::vector<std::string>& keywords) {
  const std::string whole = FoldedWhole(text);
  if (whole.empty()) return false;
  return std::any_of(keywords.begin(), keywords.end(),
                     [&](const std::string& keyword) { return FoldedWhole(keyword) == whole; });
}

InboxDesk::InboxDesk(SendJournal& journal, const sms::Client& client, Account account)
    : journal_(journal), client_(&client), account_(std::move(account)) {}

InboxDesk::InboxDesk(SendJournal& journal, Account account)
    : journal_(journal), client_(nullptr), account_(std::move(account)) {}

InboxSyncResult InboxDesk::Sync(const InboxSyncChoices& choices) {
  if (client_ == nullptr) throw std::logic_error("syncing the inbox needs the service");
  std::vector<std::string> keywords;
  for (const std::string& keyword : choices.keywords) {
    if (std::string folded = FoldedWhole(keyword); !folded.empty()) keywords.push_back(std::move(folded));
  }
  const auto fetch = [this, &choices](std::int32_t index) {
    return client_->GetMessages(account_.userName, account_.password.Text(), kReceivedType, choices.lines, index,
                                choices.pageSize);
  };
  InboxSyncResult result;
  if (choices.maxPages > 0) {
    // The next pages are on their way while this one is kept: the store's work hides behind
    // the service's.
    InboxPages pages(fetch, choices.maxPages, choices.stop);
    for (;;) {
      InboxPages::Page page = pages.Next();
      if (page.error) std::rethrow_exception(page.error);
      if (!page.read) {  // the last page allowed was kept, or a stop came
        result.stopped = choices.stop.stop_requested();
        break;
      }
      if (!*page.read) {
        result.failure = page.read->failure();
        break;
      }
      const sms::ArrayOfMessageInfoRec& records = page.read->value();
      if (records.empty()) break;
      Guarded(journal_, [&](SqliteDatabase& database) { PageKeeper(database, account_, keywords).Keep(records, result); });
      result.listed += records.size();
    }
  }
  result.total = Count();
  return result;
}

std::vector<ReceivedMessage> InboxDesk::List(const InboxQuery& query) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    std::string sql = std::string("SELECT ") + kMessageColumns + ", m.folded_text" + kMessageFrom +
                      " WHERE m.endpoint = ?1 AND m.user_name = ?2";
    if (query.unreadOnly) sql += " AND m.read = 0";
    if (query.from) sql += " AND m.sender = ?3";
    if (query.since) sql += " AND m.received_utc_ms >= ?4";
    const std::vector<std::string> words = query.search ? SearchWords(*query.search) : std::vector<std::string>{};
    // A word may also be in the sender's contact name, which is folded here, not kept folded:
    // SQL keeps the messages that hold every word or have a contact, and NamedWordsMissing
    // decides for those with one.
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string parameter = "?" + std::to_string(10 + i);
      sql += " AND (instr(m.folded_text, " + parameter + ") > 0 OR instr(m.sender, " + parameter +
             ") > 0 OR ct.id IS NOT NULL)";
    }
    // Every match is read when there is no limit: then in the table's own order, without a
    // step from the time index into the table for each row, and put newest first here.
    const bool limitedInSql = query.limit > 0 && words.empty();
    if (limitedInSql) {
      sql += " ORDER BY m.received_utc_ms DESC, m.message_id DESC LIMIT " + std::to_string(query.limit);
    }
    SqliteStatement statement = database.Prepare(sql);
    Bind(statement, account_.endpoint, account_.userName);
    if (query.from) statement.BindAt(3, sms::NormaliseRecipient(*query.from));
    if (query.since) statement.BindAt(4, std::int64_t{query.since->time_since_epoch().count()});
    for (std::size_t i = 0; i < words.size(); ++i) statement.BindAt(static_cast<int>(10 + i), words[i]);
    AnsweredBatches batches(database);
    std::vector<ReceivedMessage> messages;
    ContactNameWords names(words);
    while (statement.Step()) {
      ReceivedMessage& message = messages.emplace_back();
      ReadMessage(statement, batches, message);
      if (message.contactId && !words.empty() && names.Missing(statement.Text(kFoldedTextColumn), message)) {
        messages.pop_back();
      }
    }
    if (!limitedInSql) NewestFirst(messages);
    if (query.limit > 0 && messages.size() > query.limit) messages.resize(query.limit);
    return messages;
  });
}

std::size_t InboxDesk::Count() {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement query =
        database.Prepare("SELECT count(*) FROM received_messages WHERE endpoint = ? AND user_name = ?");
    Bind(query, account_.endpoint, account_.userName).Step();
    return static_cast<std::size_t>(query.Integer(0));
  });
}

std::size_t InboxDesk::UnreadCount() {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare(
        "SELECT count(*) FROM received_messages WHERE endpoint = ? AND user_name = ? AND read = 0");
    Bind(query, account_.endpoint, account_.userName).Step();
    return static_cast<std::size_t>(query.Integer(0));
  });
}

std::vector<std::int32_t> InboxDesk::MarkRead(const std::vector<std::int32_t>& messageIds) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement known = database.Prepare(
        "SELECT 1 FROM received_messages WHERE endpoint = ? AND user_name = ? AND message_id = ?");
    SqliteStatement mark = database.Prepare(
        "UPDATE received_messages SET read = 1 WHERE endpoint = ? AND user_name = ? AND message_id = ?");
    std::vector<std::int32_t> unknown;
    for (const std::int32_t id : messageIds) {
      known.Reset();
      if (!Bind(known, account_.endpoint, account_.userName, id).Step()) {
        unknown.push_back(id);
        continue;
      }
      mark.Reset();
      Bind(mark, account_.endpoint, account_.userName, id).Step();
    }
    transaction.Commit();
    return unknown;
  });
}

std::vector<ConversationEntry> InboxDesk::Conversation(const std::string& number) {
  const std::string normalised = sms::NormaliseRecipient(number);
  InboxQuery query;
  query.from = normalised;
  std::vector<ConversationEntry> entries;
  for (ReceivedMessage& message : List(query)) {
    ConversationEntry entry;
    entry.received = true;
    // After the batch it answers, whatever the listed time's rounding says.
    entry.at = message.answers ? std::max(message.receivedUtc, message.answers->writtenUtc) : message.receivedUtc;
    entry.text = message.text;
    entry.message = std::move(message);
    entries.push_back(std::move(entry));
  }
  const std::vector<std::int64_t> rows = Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement sent = database.Prepare(
        "SELECT DISTINCT b.id FROM batch_recipients r JOIN batches b ON b.id = r.batch WHERE r.number = ? AND "
        "b.endpoint = ? AND b.user_name = ? AND b.state IN ('accepted', 'sending', 'unknown')");
    Bind(sent, normalised, account_.endpoint, account_.userName);
    std::vector<std::int64_t> found;
    while (sent.Step()) found.push_back(sent.Integer(0));
    return found;
  });
  for (const std::int64_t row : rows) {
    std::optional<JournalBatch> batch = journal_.Find(row);
    if (!batch) continue;
    ConversationEntry entry;
    entry.at = batch->writtenUtc;
    entry.text = batch->batch.text;
    entry.campaign = Guarded(journal_, [&](SqliteDatabase& database) { return CampaignOfRow(database, row); });
    entry.batch = std::move(batch);
    entries.push_back(std::move(entry));
  }
  // At one moment a batch comes before the reply that answers it.
  std::stable_sort(entries.begin(), entries.end(), [](const ConversationEntry& a, const ConversationEntry& b) {
    return a.at != b.at ? a.at < b.at : (!a.received && b.received);
  });
  return entries;
}

}  // namespace smsdesk::sending
