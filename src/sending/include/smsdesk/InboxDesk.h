// The received messages of an account, beside SendingDesk in the same store: kept once each
// by the service's message id, linked to the batch each answers, read as a list or as a
// conversation with one number, and an opt-out keyword honoured as it arrives. The window
// and smsdesk-cli read and sync them through this one façade.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>
#include <smsdesk/SendingDesk.h>

namespace smsdesk::sending {

// What a reply answers: the latest batch the journal has sent to its sender before it.
struct AnsweredBatch {
  std::int64_t row = 0;                  // the journal's row
  std::optional<std::int32_t> batchId;   // the service's id of that batch
  std::optional<std::string> campaign;   // the campaign that sent it, if one did
  UtcTime writtenUtc{};                  // when the journal wrote it
};

struct ReceivedMessage {
  std::int32_t messageId = 0;
  std::string from;  // the sender, as sms::NormaliseRecipient writes a number
  std::string to;    // the account's line it came to
  std::string text;
  UtcTime receivedUtc{};
  bool read = false;
  std::optional<AnsweredBatch> answers;
  // The contact kept with the sender's number, if any: its id and name.
  std::optional<std::int64_t> contactId;
  std::string contactName;
  bool optedOut = false;  // its text was an opt-out keyword and put its sender on the list
};

struct InboxSyncChoices {
  std::vector<std::string> lines;     // the account's lines to ask about; none: every one
  std::vector<std::string> keywords;  // opt-out keywords; none: no reply opts out
  std::int32_t pageSize = 1000;
  int maxPages = 10000;  // a service that never gives an empty page stops here
  std::stop_token stop;
};

struct InboxSyncResult {
  std::size_t listed = 0;                // records the service listed, each page counted
  std::size_t added = 0;                 // kept for the first time
  std::size_t total = 0;                 // kept for this account after the sync
  std::vector<std::string> optOutsAdded; // numbers a keyword reply put on the opt-out list
  // The exchange that ended the sync early; every page before it stays kept.
  std::optional<sms::Failure> failure;
  bool stopped = false;
};

struct InboxQuery {
  bool unreadOnly = false;
  std::optional<std::string> from;      // a number, in any shape NormaliseRecipient reads
  std::optional<UtcTime> since;         // received at or after
  // Every word of it, folded, in the text, the sender or the sender's contact name.
  std::optional<std::string> search;
  std::size_t limit = 0;                // 0: every match; newest first
};

// One line of a conversation: a batch the journal sent to the number, or a message from it.
struct ConversationEntry {
  bool received = false;
  UtcTime at{};
  std::string text;
  std::optional<ReceivedMessage> message;  // received
  std::optional<JournalBatch> batch;       // sent
  std::optional<std::string> campaign;     // sent by a campaign
};

// Whether the whole text (trimmed, folded) is one of the keywords.
bool IsOptOutKeyword(std::string_view text, const std::vector<std::string>& keywords);

class InboxDesk {
 public:
  // The journal and the client must outlive the desk.
  InboxDesk(SendJournal& journal, const sms::Client& client, Account account);
  // For what asks the service nothing: listing, reading and marking read.
  explicit InboxDesk(SendJournal& journal, Account account = {});

  // Every page of the account's received messages, each page kept in one transaction as it
  // comes: syncing again adds nothing, and one that fails half-way keeps what it stored.
  InboxSyncResult Sync(const InboxSyncChoices& choices = {});

  std::vector<ReceivedMessage> List(const InboxQuery& query = {});
  std::size_t Count();
  std::size_t UnreadCount();
  // Marks the messages read; returns the ids that are not kept for this account.
  std::vector<std::int32_t> MarkRead(const std::vector<std::int32_t>& messageIds);
  // What was sent to number and received from it, oldest first.
  std::vector<ConversationEntry> Conversation(const std::string& number);

 private:
  SendJournal& journal_;
  const sms::Client* client_;
  Account account_;
};

}  // namespace smsdesk::sending
