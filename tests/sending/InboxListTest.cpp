// The inbox's list read from a journal whose received messages were written straight into
// its table: newest first whatever order the service's ids came in, equal times by id, a
// limit giving the same first messages, filters and the sender's contact beside each, its
// name searched too.
#include <gtest/gtest.h>

#include "ContactsDesk.h"
#include "InboxDesk.h"
#include "JournalFolder.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;

constexpr char kEndpoint[] = "http://127.0.0.1:1/SendService.svc";

struct Kept {
  std::int32_t id;
  std::int64_t at;  // received, milliseconds since 1970
  const char* sender;
  const char* text;
  bool read;
};

// Ids not in the order of their times, two pairs at one time, one message of another account.
const Kept kMessages[] = {
    {7, 5000, "09120000001", "first", true},  {3, 9000, "09120000002", "newest", false},
    {9, 7000, "09120000001", "tie high", false}, {4, 7000, "09120000003", "tie low", true},
    {1, 2000, "09120000002", "oldest", true},  {12, 6000, "09120000003", "middle", false},
    {8, 6000, "09120000001", "middle too", true},
};

class InboxList : public JournalFolder {
 protected:
  void SetUp() override {
    JournalFolder::SetUp();
    journal_.emplace(Open());
    SqliteStatement insert = journal_->Database().Prepare(
        "INSERT INTO received_messages (endpoint, user_name, message_id, sender, line, text, folded_text, "
        "received_utc_ms, read, synced_utc) VALUES (?, ?, ?, ?, '30001', ?, ?, ?, ?, '')");
    for (const Kept& message : kMessages) {
      insert.Reset();
      Bind(insert, kEndpoint, "demo", message.id, message.sender, message.text, message.text, message.at, message.read)
          .Step();
    }
    insert.Reset();
    Bind(insert, kEndpoint, "other", 100, "09120000001", "not ours", "not ours", 99000, false).Step();
    ContactChange named;
    named.name = "علی";
    ContactsDesk(*journal_).Add("09120000001", named);
  }

  std::vector<std::int32_t> Ids(const InboxQuery& query) {
    std::vector<std::int32_t> ids;
    for (const ReceivedMessage& message : InboxDesk(*journal_, {kEndpoint, "demo", {}}).List(query)) {
      ids.push_back(message.messageId);
    }
    return ids;
  }

  std::optional<SendJournal> journal_;
};

TEST_F(InboxList, NewestFirstThenByIdWithOrWithoutALimit) {
  const std::vector<std::int32_t> newestFirst{3, 9, 4, 12, 8, 7, 1};
  EXPECT_EQ(Ids({}), newestFirst);
  for (const std::size_t limit : {1u, 3u, 7u, 20u}) {
    InboxQuery query;
    query.limit = limit;
    const std::size_t shown = std::min<std::size_t>(limit, newestFirst.size());
    EXPECT_EQ(Ids(query), std::vector<std::int32_t>(newestFirst.begin(), newestFirst.begin() + shown)) << limit;
  }
}

TEST_F(InboxList, FiltersKeepTheOrder) {
  const auto ids = [this](auto choose) {
    InboxQuery query;
    choose(query);
    return Ids(query);
  };
  EXPECT_EQ(ids([](InboxQuery& q) { q.unreadOnly = true; }), (std::vector<std::int32_t>{3, 9, 12}));
  EXPECT_EQ(ids([](InboxQuery& q) { q.from = "+989120000001"; }), (std::vector<std::int32_t>{9, 8, 7}));
  EXPECT_EQ(ids([](InboxQuery& q) { q.since = UtcTime(std::chrono::milliseconds(6000)); }),
            (std::vector<std::int32_t>{3, 9, 4, 12, 8}));
  EXPECT_EQ(ids([](InboxQuery& q) { q.search = "MIDDLE"; }), (std::vector<std::int32_t>{12, 8}));
  EXPECT_EQ(ids([](InboxQuery& q) {
              q.search = "middle";
              q.limit = 1;
            }),
            std::vector<std::int32_t>{12});
}

// A sender's contact name is searched too, folded as typed, each word found in the text, the
// number or the name; a limit still counts only the messages found.
TEST_F(InboxList, SearchFindsTheSendersContactName) {
  const struct {
    const char* search;
    std::size_t limit;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"علي", 0, {9, 8, 7}},          // Arabic yeh for the name's Persian one
      {"علی middle", 0, {8}},        // one word in the name, one in the text
      {"علی", 2, {9, 8}},
      {"middle", 0, {12, 8}},        // a contact's message found by its text alone
      {"علی newest", 0, {}},         // the newest is not from him
      {"09120000001 tie", 0, {9}},
  };
  for (const auto& c : cases) {
    InboxQuery query;
    query.search = c.search;
    query.limit = c.limit;
    EXPECT_EQ(Ids(query), c.ids) << c.search << " limit " << c.limit;
  }
}

TEST_F(InboxList, EachMessageCarriesItsFieldsAndItsSendersContact) {
  const std::vector<ReceivedMessage> messages = InboxDesk(*journal_, {kEndpoint, "demo", {}}).List({});
  ASSERT_EQ(messages.size(), 7u);
  const ReceivedMessage& tieHigh = messages[1];
  EXPECT_EQ(tieHigh.messageId, 9);
  EXPECT_EQ(tieHigh.from, "09120000001");
  EXPECT_EQ(tieHigh.to, "30001");
  EXPECT_EQ(tieHigh.text, "tie high");
  EXPECT_EQ(tieHigh.receivedUtc, UtcTime(std::chrono::milliseconds(7000)));
  EXPECT_FALSE(tieHigh.read);
  ASSERT_TRUE(tieHigh.contactId);
  EXPECT_EQ(tieHigh.contactName, "علی");
  EXPECT_FALSE(tieHigh.answers);
  const ReceivedMessage& tieLow = messages[2];
  EXPECT_EQ(tieLow.text, "tie low");
  EXPECT_TRUE(tieLow.read);
  EXPECT_FALSE(tieLow.contactId);
  EXPECT_EQ(tieLow.contactName, "");
}

}  // namespace
