/*
 * Exercises SmsService and its credential check against accounts parsed from text, with a clock
 * moved by hand, so delivery states, daily limits and automatic replies are reached without
 * waiting. The usual path is to send a batch, advance the clock, then read back a report, an inbox
 * count or a listing. Sending spends credit and daily allowance, and listing received messages
 * marks them read, so the order of calls within a test matters. Each test builds its own service
 * and shares no state with another. A table covers the send codes, and smaller fixtures lower the
 * history and listing bounds to make their edges cheap to reach.
 */
#include "SmsService.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>

#include "ManualClock.h"

namespace sandbox {
namespace {

using namespace std::chrono;

// The figures here are what the tests calculate with. ali has credit 1000, tariff 10 and 20
// recipients a day, plus four lines: usable, inactive, public and without flash. Four messages are
// received, oldest first, three read and one unread, three of them on 30001. idle, stopped and
// closed are each refused for one reason of their own, and sara is a working second account whose
// line and batches ali must not reach. Changing a number here shifts expectations further down.
std::string Accounts() {
  return "filter casino\n"
         "account ali\n" + PasswordHashLine("ali-pass") + "\n"
         "user-id 7\n"
         "credit 1000\n"
         "tariff 10\n"
         "daily-limit 20\n"
         "line 30001 private active flash Main line\n"
         "line 30002 private inactive flash Old line\n"
         "line 3000 public active flash Shared line\n"
         "line 30003 private active no-flash Plain line\n"
         "received 0912 30001 read one\n"
         "received 0935 30001 read two\n"
         "received 0919 30001 unread three\n"
         "received 0919 30003 read four\n"
         "account idle\n" + PasswordHashLine("idle-pass") + "\n"
         "state inactive\ncredit 50\nline 40001 private active flash L\n"
         "account stopped\n" + PasswordHashLine("stopped-pass") + "\n"
         "state blocked\ncredit 50\nline 40002 private active flash L\n"
         "account closed\n" + PasswordHashLine("closed-pass") + "\n"
         "web-service off\ncredit 50\nline 40003 private active flash L\n"
         "account sara\n" + PasswordHashLine("sara-pass") + "\n"
         "credit 50\nline 40004 private active flash L\n";
}

class SmsServiceTest : public ::testing::Test {
 protected:
  SmsServiceTest() : service_(ParseAccounts(Accounts()), clock_) {}

  // A batch that is accepted as it stands: one recipient, one part, tariff 10, so it costs 10.
  // Tests change just the field they are about.
  static BatchToSend AliBatch(std::vector<std::string> to = {"09121234567"}) {
    return {"ali", "ali-pass", "30001", std::move(to), "hello", false};
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. After an unexpected
  // refusal the test therefore goes on with the id it was given.
  std::int32_t SendAccepted(const BatchToSend& batch) {
    const SendOutcome outcome = service_.SendBatchSms(batch);
    EXPECT_EQ(outcome.result, SendResult::Accepted);
    return outcome.batchSmsId;
  }

  // Declared before service_ since members are built in this order and destroyed in reverse: the
  // service is constructed with this clock and follows its later advances.
  testing::ManualClock clock_;
  SmsService service_;
};

TEST_F(SmsServiceTest, CreditAnswersWithCodesForRefusedAccounts) {
  EXPECT_EQ(service_.GetCredit("ali", "ali-pass"), 1000);
  // An unknown name, a wrong password and a name in the wrong case all give -1. An inactive
  // account gives -2, while a blocked one can still read its credit of 50.
  EXPECT_EQ(service_.GetCredit("ali", "wrong"), -1);
  EXPECT_EQ(service_.GetCredit("nobody", "ali-pass"), -1);
  EXPECT_EQ(service_.GetCredit("ALI", "ali-pass"), -1);
  EXPECT_EQ(service_.GetCredit("idle", "idle-pass"), -2);
  EXPECT_EQ(service_.GetCredit("stopped", "stopped-pass"), 50);
}

// One row of the table: change edits a fresh AliBatch, and expected is the code that sending it
// must give.
struct SendCase {
  // Becomes part of the gtest test name, so it must be unique and made of letters and digits,
  // without spaces.
  const char* name;
  std::function<void(BatchToSend&)> change;
  SendResult expected;
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const SendCase& row, std::ostream* out) { *out << row.name; }

class SendCodes : public SmsServiceTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendCodes, ReachEachCodeByItsDocumentedInput) {
  BatchToSend batch = AliBatch();
  GetParam().change(batch);
  const SendOutcome outcome = service_.SendBatchSms(batch);
  EXPECT_EQ(outcome.result, GetParam().expected);
  // A refusal must leave no trace: no batch id and ali's credit untouched. Accepted rows are left
  // out, as they do cost something.
  if (outcome.result != SendResult::Accepted) {
    EXPECT_EQ(outcome.batchSmsId, 0);
    EXPECT_EQ(service_.GetCredit("ali", "ali-pass"), 1000) << "a refused batch must cost nothing";
  }
}

// Distinct eleven-digit numbers in sequence: Numbers(3) gives 09121000000, 09121000001 and
// 09121000002. Starting at 1000000 keeps the tail at seven digits.
std::vector<std::string> Numbers(int count) {
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back("0912" + std::to_string(1000000 + i));
  return numbers;
}

// Several rows break more than one rule and so pin the order of the checks. 101 recipients also
// exceed the daily limit of 20 but answer RecipientCount, so the count comes first; 100 pass it
// and stop at DailyLimit. The last row has a blocked user, a public line, a filtered word and
// flash together, and the account's state wins.
INSTANTIATE_TEST_SUITE_P(
    Table, SendCodes,
    ::testing::Values(
        SendCase{"Accepted", [](BatchToSend&) {}, SendResult::Accepted},
        SendCase{"WrongPassword", [](BatchToSend& b) { b.password = "nope"; }, SendResult::WrongCredentials},
        SendCase{"UnknownUser", [](BatchToSend& b) { b.userName = "nobody"; }, SendResult::WrongCredentials},
        SendCase{"BlockedUser",
                 [](BatchToSend& b) { b = {"stopped", "stopped-pass", "40002", {"0912"}, "hi", false}; },
                 SendResult::UserBlocked},
        SendCase{"InactiveUser", [](BatchToSend& b) { b = {"idle", "idle-pass", "40001", {"0912"}, "hi", false}; },
                 SendResult::UserBlocked},
        SendCase{"PublicLine", [](BatchToSend& b) { b.fromNumber = "3000"; }, SendResult::PublicLine},
        SendCase{"InactiveLine", [](BatchToSend& b) { b.fromNumber = "30002"; }, SendResult::LineInactive},
        SendCase{"AnotherAccountsLine", [](BatchToSend& b) { b.fromNumber = "40004"; }, SendResult::LineInactive},
        SendCase{"HundredRecipientsPassTheCountButNotTheDailyLimit", [](BatchToSend& b) { b.toNumbers = Numbers(100); b.messageContent = "x"; },
                 SendResult::DailyLimit},
        SendCase{"HundredAndOneRecipients", [](BatchToSend& b) { b.toNumbers = Numbers(101); },
                 SendResult::RecipientCount},
        SendCase{"NoRecipients", [](BatchToSend& b) { b.toNumbers.clear(); }, SendResult::RecipientCount},
        SendCase{"FilteredWordInAnyCase", [](BatchToSend& b) { b.messageContent = "Big CASINO night"; },
                 SendResult::FilteredWord},
        SendCase{"OverTheDailyLimit", [](BatchToSend& b) { b.toNumbers = Numbers(21); }, SendResult::DailyLimit},
        SendCase{"UpToTheDailyLimit", [](BatchToSend& b) { b.toNumbers = Numbers(20); }, SendResult::Accepted},
        SendCase{"CostAboveCredit",  // 11 recipients x 10 parts x 10
                 [](BatchToSend& b) {
                   // Eleven stays under the daily limit of 20, so the credit check is the one that
                   // refuses.
                   b.toNumbers = Numbers(11);
                   // A long text in the GSM 7-bit alphabet carries 153 letters a part, so 1378
                   // letters fill nine parts and begin a tenth. The batch costs 1100 against a
                   // credit of 1000.
                   b.messageContent = std::string(153 * 9 + 1, 'a');
                 },
                 SendResult::NotEnoughCredit},
        SendCase{"CostEqualToCredit",  // 10 recipients x 10 parts x 10
                 [](BatchToSend& b) {
                   // One recipient fewer brings the cost to exactly 1000: credit may be spent down
                   // to zero.
                   b.toNumbers = Numbers(10);
                   b.messageContent = std::string(153 * 9 + 1, 'a');
                 },
                 SendResult::Accepted},
        SendCase{"WebServiceOff",
                 [](BatchToSend& b) { b = {"closed", "closed-pass", "40003", {"0912"}, "hi", false}; },
                 SendResult::WebServiceDisabled},
        SendCase{"FlashFromALineWithoutFlash",
                 [](BatchToSend& b) {
                   // The next row sends from this same line without flash and is accepted, so it
                   // is the flash flag that is refused here, not the line.
                   b.fromNumber = "30003";
                   b.isFlash = true;
                 },
                 SendResult::NotSupported},
        SendCase{"PlainFromALineWithoutFlash", [](BatchToSend& b) { b.fromNumber = "30003"; }, SendResult::Accepted},
        SendCase{"BlockedUserOnAPublicLineIsBlockedFirst",
                 [](BatchToSend& b) { b = {"stopped", "stopped-pass", "3000", {"0912"}, "casino", true}; },
                 SendResult::UserBlocked}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST(SmsServiceMaintenance, RefusesEveryBatchEvenWithWrongCredentials) {
  testing::ManualClock clock;
  // The same accounts as elsewhere, so the maintenance option alone makes the difference. It is
  // checked ahead of the credentials, yet credit can still be read.
  SmsService service(ParseAccounts(Accounts()), clock, {.maintenance = true});
  EXPECT_EQ(service.SendBatchSms({"ali", "ali-pass", "30001", {"0912"}, "hi", false}).result,
            SendResult::Maintenance);
  EXPECT_EQ(service.SendBatchSms({"ali", "x", "30001", {"0912"}, "hi", false}).result, SendResult::Maintenance);
  EXPECT_EQ(service.GetCredit("ali", "ali-pass"), 1000);
}

TEST_F(SmsServiceTest, CostIsRecipientsTimesPartsTimesTariff) {
  // 71 Persian letters take two UCS-2 parts.
  std::string persian;
  // One UCS-2 message holds 70 letters, so the 71st forces the second part. Each letter is two
  // bytes in UTF-8; counting bytes instead would give 142 and a higher cost.
  for (int i = 0; i < 71; ++i) persian += "س";
  // 0912 stands here twice and is charged twice: 3 x 2 x 10 = 60 leaves 940, where merging the
  // repeat would leave 960.
  BatchToSend batch = AliBatch({"0912", "0935", "0912"});
  batch.messageContent = persian;
  SendAccepted(batch);
  EXPECT_EQ(service_.GetCredit("ali", "ali-pass"), 1000 - 3 * 2 * 10);
}

TEST_F(SmsServiceTest, BatchIdsAreNewForEveryBatch) {
  const std::int32_t first = SendAccepted(AliBatch());
  const std::int32_t second = SendAccepted(AliBatch());
  // Zero is the id that goes with a refusal, so a real batch must never get it.
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
}

TEST_F(SmsServiceTest, DailyLimitCountsTheWholeDayAndStartsAgainTheNextDay) {
  SendAccepted(AliBatch(Numbers(15)));
  // 15 + 6 would be 21, one over the limit, and the batch is refused whole. It uses up nothing:
  // the five sent next still fit and bring the day to exactly 20.
  EXPECT_EQ(service_.SendBatchSms(AliBatch(Numbers(6))).result, SendResult::DailyLimit);
  SendAccepted(AliBatch(Numbers(5)));
  clock_.Advance(days(1));
  SendAccepted(AliBatch(Numbers(6)));
}

TEST_F(SmsServiceTest, DeliveryReportFollowsTheClock) {
  const std::int32_t id = SendAccepted(AliBatch({"09121234567", "09000000009", "09000000007"}));
  // Asks for the same page each time, so what changes between the answers is the clock alone.
  const auto report = [&] { return service_.GetBatchDelivery("ali", "ali-pass", id, 1, 10); };

  // Right after sending there is no report yet, and the lists come back empty along with the code.
  EXPECT_EQ(report().result, DeliveryResult::TooEarly);
  EXPECT_TRUE(report().numbers.empty());

  clock_.Advance(seconds(60));
  DeliveryReport atOneMinute = report();
  EXPECT_EQ(atOneMinute.result, DeliveryResult::Done);
  EXPECT_EQ(atOneMinute.numbers, (std::vector<std::string>{"09121234567", "09000000009", "09000000007"}));
  EXPECT_EQ(atOneMinute.states, (std::vector<DeliveryState>{DeliveryState::SentToOperator,
                                                            DeliveryState::SentToOperator,
                                                            DeliveryState::SentToOperator}));

  // Two minutes after sending the states are final, and they depend on the recipient's number: the
  // first is delivered, the one ending in 9 rejected and the one ending in 7 blocked. States stay
  // in the order of the recipients.
  clock_.Advance(seconds(60));
  EXPECT_EQ(report().states, (std::vector<DeliveryState>{DeliveryState::Delivered, DeliveryState::RejectedByOperator,
                                                         DeliveryState::BlockedByDestination}));

  // Now seven days and two minutes after sending, past the time in which a report can be asked
  // for.
  clock_.Advance(days(7));
  EXPECT_EQ(report().result, DeliveryResult::ReportPeriodOver);
}

TEST_F(SmsServiceTest, DeliveryReportPagesFromIndexOne) {
  const std::int32_t id = SendAccepted(AliBatch({"0911", "0912", "0913", "0914"}));
  clock_.Advance(minutes(2));
  // Index 2 with count 2 gives the second and third recipients.
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", id, 2, 2).numbers,
            (std::vector<std::string>{"0912", "0913"}));
  // Index 0 is taken as 1 and a count beyond the end is cut, so all four come back. An index past
  // the last recipient or a count of 0 gives an empty page, not an error.
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", id, 0, 10).numbers.size(), 4u);
  EXPECT_TRUE(service_.GetBatchDelivery("ali", "ali-pass", id, 5, 10).numbers.empty());
  EXPECT_TRUE(service_.GetBatchDelivery("ali", "ali-pass", id, 1, 0).states.empty());
}

TEST_F(SmsServiceTest, BatchHeldInTheQueueReportsMinusFourUntilReleased) {
  // One held number keeps the whole batch back, the ordinary 0912 included. At one minute the
  // report still says queued; at ten minutes it is done.
  const std::int32_t id = SendAccepted(AliBatch({"0912", std::string(kQueueHoldNumber)}));
  clock_.Advance(minutes(1));
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", id, 1, 10).result, DeliveryResult::InOperatorQueue);
  clock_.Advance(minutes(9));
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", id, 1, 10).result, DeliveryResult::Done);
}

TEST_F(SmsServiceTest, DeliveryReportOfAnUnknownOrForeignBatchIsMinusTwo) {
  const std::int32_t id = SendAccepted(AliBatch());
  clock_.Advance(minutes(2));
  // A single batch was sent, so id + 100 belongs to nobody. Another account's batch and a wrong
  // password get this same code.
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", id + 100, 1, 10).result, DeliveryResult::UnknownBatch);
  EXPECT_EQ(service_.GetBatchDelivery("sara", "sara-pass", id, 1, 10).result, DeliveryResult::UnknownBatch);
  EXPECT_EQ(service_.GetBatchDelivery("ali", "wrong", id, 1, 10).result, DeliveryResult::UnknownBatch);
}

TEST_F(SmsServiceTest, InboxCountsReceivedMessagesByTheirReadFlag) {
  // The flag chooses between read (true) and unread (false) messages; it does not ask for a total.
  // ali's four split into 3 and 1 over all lines, an empty inbox gives 0, and -1 is kept for
  // refused credentials.
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", true), 3);
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 1);
  EXPECT_EQ(service_.GetInboxCount("sara", "sara-pass", true), 0);
  EXPECT_EQ(service_.GetInboxCount("ali", "wrong", true), -1);
}

TEST_F(SmsServiceTest, AutoReplyNumberAnswersOnceTheMessageReachesIt) {
  SendAccepted(AliBatch({"0912", std::string(kAutoReplyNumber)}));
  // The reply comes at exactly 120 seconds: one second earlier the unread count is still the 1
  // from the account text.
  clock_.Advance(seconds(119));
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 1);
  clock_.Advance(seconds(1));
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 2);

  // The request reads user, password, kind, lines, first index and count. Kind 1 is received and 2
  // is sent, so this fetches the newest message received on 30001, which is the reply.
  const auto received = service_.GetMessages({"ali", "ali-pass", 1, {"30001"}, 1, 1});
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].sender, kAutoReplyNumber);
  EXPECT_EQ(received[0].receiver, "30001");
  EXPECT_NE(received[0].content.find("hello"), std::string::npos);
  EXPECT_EQ(received[0].type, MessageType::In);
  EXPECT_FALSE(received[0].isRead);
}

TEST_F(SmsServiceTest, ListingReceivedMessagesMarksTheListedOnesRead) {
  const auto page = service_.GetMessages({"ali", "ali-pass", 1, {"30001"}, 1, 10});
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].content, "three");  // newest first
  // The page shows the flag as it was before this call marked the message read; the counts below
  // show the marking. Read messages go from 3 to 4, the one on 30003 included.
  EXPECT_FALSE(page[0].isRead);
  EXPECT_EQ(page[2].content, "one");
  EXPECT_EQ(page[0].title, "Main line");
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 0);
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", true), 4);
}

TEST_F(SmsServiceTest, ListsSentBatchesOfTheAskedLinesNewestFirst) {
  // The second number ends up undelivered, which gives the listing below one sent and one not sent
  // out of two.
  const std::int32_t older = SendAccepted(AliBatch({"0912", "09000000002"}));
  clock_.Advance(seconds(5));
  BatchToSend persian = AliBatch({"0935"});
  persian.messageContent = "سلام";
  persian.isFlash = true;
  const std::int32_t newer = SendAccepted(persian);
  // Sent from another line to show the line filter at work: it is missing from the listing for
  // 30001 and makes the third when no line is named.
  BatchToSend other = AliBatch();
  other.fromNumber = "30003";
  SendAccepted(other);
  clock_.Advance(minutes(2));

  const auto sent = service_.GetMessages({"ali", "ali-pass", 2, {"30001"}, 1, 10});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].messageId, newer);
  EXPECT_EQ(sent[0].lang, MessageLang::FA);
  EXPECT_TRUE(sent[0].flash);
  EXPECT_EQ(sent[1].messageId, older);
  EXPECT_EQ(sent[1].type, MessageType::Out);
  EXPECT_EQ(sent[1].sender, "30001");
  EXPECT_EQ(sent[1].receiver, "0912,09000000002");
  EXPECT_EQ(sent[1].lang, MessageLang::EN);
  EXPECT_EQ(sent[1].count, 2);
  EXPECT_EQ(sent[1].sent, 1);
  EXPECT_EQ(sent[1].notSent, 1);
  // The tariff of a listed batch is its total cost, 2 recipients x 1 part x 10, not the account's
  // rate of 10.
  EXPECT_EQ(sent[1].tariff, 20);
  EXPECT_EQ(sent[1].userId, 7);
  EXPECT_EQ(sent[1].title, "Main line");
  // The older batch went out before any advance, so its time is that of a newly made clock.
  EXPECT_EQ(sent[1].actionTime, testing::ManualClock().Now());

  // An empty list of lines means all of the account's lines.
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 2, {}, 1, 10}).size(), 3u);
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 2, {"30001"}, 2, 10}).size(), 1u);
}

TEST_F(SmsServiceTest, ListingGivesNothingForWrongCredentialsOrScheduledMessages) {
  SendAccepted(AliBatch());
  EXPECT_TRUE(service_.GetMessages({"ali", "wrong", 2, {"30001"}, 1, 10}).empty());
  // Kind 3, scheduled messages, and an unknown kind such as 9 both give an empty list instead of
  // an error.
  EXPECT_TRUE(service_.GetMessages({"ali", "ali-pass", 3, {"30001"}, 1, 10}).empty());
  EXPECT_TRUE(service_.GetMessages({"ali", "ali-pass", 9, {"30001"}, 1, 10}).empty());
}

TEST_F(SmsServiceTest, SentListingPagesNewestFirstAcrossLines) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 6; ++i) {
    BatchToSend batch = AliBatch();
    // Even rounds use 30001, so that line has ids[0], ids[2] and ids[4]. Newest first and starting
    // at index 2, the page holds ids[2] and ids[0]: lines are filtered before pages are counted.
    // The clock never moves here, so the order follows the sending and not the time.
    batch.fromNumber = i % 2 == 0 ? "30001" : "30003";
    ids.push_back(SendAccepted(batch));
  }
  const auto page = service_.GetMessages({"ali", "ali-pass", 2, {"30001"}, 2, 2});
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].messageId, ids[2]);
  EXPECT_EQ(page[1].messageId, ids[0]);
  EXPECT_TRUE(service_.GetMessages({"ali", "ali-pass", 2, {}, 1, 0}).empty());
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 2, {}, 0, 1}).at(0).messageId, ids[5]) << "index 0 reads as 1";
}

// A service that keeps only a short history per account, to show what happens at the bound.
class SmsServiceHistory : public ::testing::Test {
 protected:
  // The options are given by position: maintenance off, then a history of three per account. The
  // parameter lets a derived fixture pass other bounds.
  explicit SmsServiceHistory(ServiceOptions options = {false, 3})
      : service_(ParseAccounts(Accounts()), clock_, options) {}

  std::int32_t Send(const std::string& user, const std::string& password, const std::string& line,
                    std::vector<std::string> to = {"0912"}) {
    const SendOutcome outcome = service_.SendBatchSms({user, password, line, std::move(to), "hi", false});
    EXPECT_EQ(outcome.result, SendResult::Accepted);
    return outcome.batchSmsId;
  }

  testing::ManualClock clock_;
  SmsService service_;
};

TEST_F(SmsServiceHistory, DropsTheOldestBatchesOfTheAccountBeyondTheBound) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(Send("ali", "ali-pass", "30001"));
  // sara's batch is sent after ali's five, to show that the bound is held for each account
  // separately.
  const std::int32_t saras = Send("sara", "sara-pass", "40004");
  clock_.Advance(minutes(3));

  const auto listed = service_.GetMessages({"ali", "ali-pass", 2, {}, 1, 10});
  ASSERT_EQ(listed.size(), 3u);
  // Of five batches the newest three stay, ids[2] to ids[4]. A dropped one is gone from the
  // delivery report too, which answers as for an id that never existed.
  EXPECT_EQ(listed[0].messageId, ids[4]);
  EXPECT_EQ(listed[2].messageId, ids[2]);
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", ids[1], 1, 10).result, DeliveryResult::UnknownBatch);
  EXPECT_EQ(service_.GetBatchDelivery("ali", "ali-pass", ids[2], 1, 10).result, DeliveryResult::Done);
  // Another account's sending drops nothing of its own.
  EXPECT_EQ(service_.GetBatchDelivery("sara", "sara-pass", saras, 1, 10).result, DeliveryResult::Done);
}

TEST_F(SmsServiceHistory, DailyLimitCountsTheDroppedBatchesToo) {
  // ali may send to 20 recipients a day; ten batches of two reach it though only three are kept.
  for (int i = 0; i < 10; ++i) Send("ali", "ali-pass", "30001", {"0912", "0935"});
  // This would be recipient 21. Counting only the three batches kept would give 6 and let it
  // through, so the day's total must live apart from the history.
  EXPECT_EQ(service_.SendBatchSms({"ali", "ali-pass", "30001", {"0912"}, "hi", false}).result,
            SendResult::DailyLimit);
  clock_.Advance(days(1));
  Send("ali", "ali-pass", "30001");
}

TEST_F(SmsServiceHistory, KeepsTheNewestReceivedMessages) {
  // ali starts with one (read), two (read), three (unread) and four (read); "one" is dropped.
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", true), 2);
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 1);
  // This number sends an automatic reply, which pushes out the oldest message kept, so the list
  // stays at three with the reply first.
  Send("ali", "ali-pass", "30001", {"09000000099"});
  clock_.Advance(minutes(3));
  const auto received = service_.GetMessages({"ali", "ali-pass", 1, {}, 1, 10});
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].content, "پاسخ خودکار: hi");
}

// A service that lists at most two records at a time.
class SmsServiceListingCap : public SmsServiceHistory {
 protected:
  // The third option caps a listing at two records. The history keeps its usual bound, so whatever
  // is missing from a page was cut by the cap.
  SmsServiceListingCap() : SmsServiceHistory({false, kHistoryPerAccount, 2}) {}
};

TEST_F(SmsServiceListingCap, CutsABiggerPageToTheCapAndPagesOnFromThere) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(Send("ali", "ali-pass", "30001"));
  // The largest count a 32-bit integer holds: index plus count would overflow if added in that
  // type, yet the answer must be a plain page of two.
  const auto first = service_.GetMessages({"ali", "ali-pass", 2, {}, 1, INT32_MAX});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].messageId, ids[4]);
  EXPECT_EQ(first[1].messageId, ids[3]);
  // The next page starts at index 3, the cap plus one, and continues with ids[2] without a gap or
  // a repeat.
  const auto next = service_.GetMessages({"ali", "ali-pass", 2, {}, 3, 10});
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].messageId, ids[2]);
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 2, {}, 1, 1}).size(), 1u);
}

TEST_F(SmsServiceListingCap, MarksOnlyTheReceivedMessagesItListed) {
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 1);
  // Newest first, this page holds four and three, so the one unread message is on it. Index 3 then
  // gives two and one, and index 5 lies past the end.
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 1, {}, 1, 10}).size(), 2u);
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 1, {}, 3, 10}).size(), 2u);
  EXPECT_EQ(service_.GetMessages({"ali", "ali-pass", 1, {}, 5, 10}).size(), 0u);
  EXPECT_EQ(service_.GetInboxCount("ali", "ali-pass", false), 0);
}

TEST(SandboxListing, ADefaultServiceListsAtMostAThousandRecords) {
  // One account whose history holds more than a listing returns; its hash is the cheapest
  // the file takes, as every request checks it.
  const AccountsFile accounts = ParseAccounts(
      "account bulk\npassword-hash " +
      PasswordHash::Create("bulk-pass", PasswordHash::kMinIterations).ToString() +
      "\ncredit 100000\ndaily-limit 100000\nline 30001 private active flash L\n");
  testing::ManualClock clock;
  SmsService service(accounts, clock);
  // One more batch than a listing returns; credit and daily limit are set high enough that none of
  // them is refused.
  for (int i = 0; i < 1001; ++i) {
    // ASSERT ends the test at the first refusal instead of repeating the same failure for the rest
    // of the loop.
    ASSERT_EQ(service.SendBatchSms({"bulk", "bulk-pass", "30001", {"0912"}, "hi", false}).result,
              SendResult::Accepted);
  }
  EXPECT_EQ(service.GetMessages({"bulk", "bulk-pass", 2, {}, 1, 5000}).size(), 1000u);
  // The batch cut from the first page is still in the history and comes back alone from index
  // 1001.
  EXPECT_EQ(service.GetMessages({"bulk", "bulk-pass", 2, {}, 1001, 5000}).size(), 1u);
}

TEST(Credentials, CheckAnUnknownUserAgainstAHashOfTheUsualCost) {
  std::vector<Account> accounts(3);
  accounts[0].userName = "a";
  // The iteration counts differ on purpose: two accounts at 1500 and one at 1200 let the checks
  // below tell which cost is chosen.
  accounts[0].passwordHash = PasswordHash::Create("pa", 1500);
  accounts[1].userName = "b";
  accounts[1].passwordHash = PasswordHash::Create("pb", 1500);
  accounts[2].userName = "c";
  accounts[2].passwordHash = PasswordHash::Create("pc", 1200);
  const Credentials credentials(accounts);

  // An unknown name still gets a hash to check, at the 1500 most accounts use, so refusing it
  // takes about as much work as refusing a wrong password.
  EXPECT_EQ(credentials.HashChecked("nobody").Iterations(), 1500);
  EXPECT_EQ(credentials.HashChecked("c").Iterations(), 1200);
  // Open answers with the account's position in the vector, so b is 1 and c is 2.
  EXPECT_EQ(credentials.Open("b", "pb"), 1u);
  EXPECT_EQ(credentials.Open("c", "pc"), 2u);
  // A password valid for another account doesn't open this one.
  EXPECT_EQ(credentials.Open("b", "pa"), std::nullopt);
  EXPECT_EQ(credentials.Open("nobody", ""), std::nullopt);
  EXPECT_EQ(credentials.Open("", ""), std::nullopt);
}

}  // namespace
}  // namespace sandbox
