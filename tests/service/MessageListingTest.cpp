// Listing messages: nineteen members per record, read by position in a fixed order, with
// the record kept as far as it was read when a member fails.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::GetMessagesReply;
using testing::LocalTime;
using testing::MessageMembers;
using testing::RecordingContext;
using testing::ScopedTimeZone;
using testing::ScriptedServer;

// A POSIX zone string with offset 0 and no daylight saving rule, so it needs no zone database on
// the machine.
constexpr char kUtc[] = "UTC0";

// Runs GetMessages against one canned reply on a machine at UTC.
class MessageListing : public ::testing::Test {
 protected:
  // Returns the notices raised by the call, so an empty result means that the listing succeeded.
  // The array is passed in and out: what it holds beforehand is part of several tests.
  std::vector<std::string> List(const std::string& reply, ArrayOfMessageInfoRec& messages) {
    // The vector's type is spelled out because ScriptedServer can also be given a list of
    // ScriptStep.
    ScriptedServer server(std::vector<std::string>{reply});
    const RecordingContext recording(server);
    TSendSmsWS::GetMessages("u", "p", 2, {"30001"}, 1, 10, messages, recording.Context());
    return recording.Notices();
  }

  // A member, so the zone is set before the test body starts and stays set until it has ended.
  const ScopedTimeZone zone_{kUtc};
};

// The record that MessageMembers' default texts give at UTC.
TMessageInfoRec DefaultRecord() {
  TMessageInfoRec r;
  r.MessageId = 1001;
  r.UserId = 7;
  r.Tariff = 12.5;
  r.Content = "سلام";
  // Depends on the zone, so this record is right only while UTC is set, as the fixture does.
  r.ActionDateTime = LocalTime(2016, 5, 30, 7, 4, 22);
  r.MessageType = 2;
  r.Sender = "30001";
  r.Receiver = "09120000001";
  r.Flash = false;
  r.Pages = 1;
  r.Lang = 1;
  r.Status = 1;
  r.Title = "پیامک";
  r.Count = 1;
  r.Sent = 1;
  r.Description = "";
  r.NotSent = 0;
  r.MoneyIsRefunded = false;
  r.IsRead = true;
  return r;
}

// The other members keep their defaults, so the reply's record should be read as RecordWithId of
// the same number.
MessageMembers WithId(const std::string& id) {
  MessageMembers members;
  members.MessageId = id;
  return members;
}

TMessageInfoRec RecordWithId(std::int32_t id) {
  TMessageInfoRec record = DefaultRecord();
  record.MessageId = id;
  return record;
}

TEST_F(MessageListing, ReadsEveryRecordInReplyOrder) {
  const MessageMembers first = WithId("1001");
  // Designated initialisers have to follow the order of declaration: alphabetical in
  // MessageMembers, the record's own order in TMessageInfoRec. Count, NotSent and Sent are 11, 12
  // and 13 so that members read from each other's places would show.
  const MessageMembers second{
      .ActionDateTime = "2016-06-01T00:00:00Z", .Content = "متن دوم", .Count = "11",
      .Description = "توضیح", .Flash = "true", .IsRead = "false", .Lang = "EN",
      .MessageId = "2002", .MessageType = "In", .MoneyIsRefunded = "false", .NotSent = "12",
      .Pages = "3", .Receiver = "09350000002", .Sender = "30002", .Sent = "13",
      .Status = "Canceled", .Tariff = "0.75", .Title = "عنوان", .UserId = "99"};
  // Uses the other accepted spellings: 0, 1 and TRUE for booleans, an exponent for the tariff, an
  // entity in the content, a negative user and a time with an offset and a fraction.
  const MessageMembers third{
      .ActionDateTime = "2016-05-30T23:59:59.999+01:00", .Content = "a&lt;b", .Count = "0",
      .Description = "", .Flash = "0", .IsRead = "1", .Lang = "fa", .MessageId = "3003",
      .MessageType = "Schedule", .MoneyIsRefunded = "TRUE", .NotSent = "1", .Pages = "2",
      .Receiver = "09360000003", .Sender = "30003", .Sent = "0", .Status = "WaitForSend",
      .Tariff = "1E+2", .Title = "t", .UserId = "-5"};

  ArrayOfMessageInfoRec messages;
  EXPECT_TRUE(List(GetMessagesReply({first, second, third}), messages).empty());

  // Times are moved back by 4 h 30 min: midnight UTC on 1 June becomes 19:30:00 on 31 May.
  const TMessageInfoRec expectedSecond{
      .MessageId = 2002, .UserId = 99, .Tariff = 0.75, .Content = "متن دوم",
      .ActionDateTime = LocalTime(2016, 5, 31, 19, 30, 0), .MessageType = 1,
      .Sender = "30002", .Receiver = "09350000002", .Flash = true, .Pages = 3, .Lang = 2,
      .Status = 6, .Title = "عنوان", .Count = 11, .Sent = 13, .Description = "توضیح",
      .NotSent = 12, .MoneyIsRefunded = false, .IsRead = false};
  // The offset is applied first and the fraction dropped: 23:59:59.999+01:00 is 22:59:59 UTC, and
  // 4 h 30 min less is 18:29:59. The tariff 1E+2 is 100.
  const TMessageInfoRec expectedThird{
      .MessageId = 3003, .UserId = -5, .Tariff = 100.0, .Content = "a<b",
      .ActionDateTime = LocalTime(2016, 5, 30, 18, 29, 59), .MessageType = 3,
      .Sender = "30003", .Receiver = "09360000003", .Flash = false, .Pages = 2, .Lang = 1,
      .Status = 10, .Title = "t", .Count = 0, .Sent = 0, .Description = "", .NotSent = 1,
      .MoneyIsRefunded = true, .IsRead = true};
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], DefaultRecord());
  EXPECT_EQ(messages[1], expectedSecond);
  EXPECT_EQ(messages[2], expectedThird);
}

TEST_F(MessageListing, EmptyResultLeavesTheArrayAsPassed) {
  ArrayOfMessageInfoRec messages{RecordWithId(5)};
  // Makes the record differ from the default one, so a record that had been reset or read afresh
  // would be noticed.
  messages[0].Description = "kept";
  const ArrayOfMessageInfoRec before = messages;
  // No records is a success without a notice, and the caller's array is not cleared; an empty
  // result therefore cannot be told from the array alone.
  EXPECT_TRUE(List(GetMessagesReply({}), messages).empty());
  EXPECT_EQ(messages, before);
}

TEST_F(MessageListing, FailureBeforeCountingLeavesTheArrayAsPassed) {
  const ArrayOfMessageInfoRec before{RecordWithId(5)};
  // Two failures that come before the number of records is known: an HTTP error, and a reply whose
  // response element has no result in it.
  for (const std::string& reply : {testing::HttpReply(500, ""), testing::OperationReply("GetMessages", {})}) {
    // A fresh copy for each reply, so the first cannot affect the second.
    ArrayOfMessageInfoRec messages = before;
    EXPECT_EQ(List(reply, messages), testing::OneFailureNotice());
    EXPECT_EQ(messages, before);
  }
}

TEST_F(MessageListing, ResizesALongerArrayToTheReply) {
  // Longer than the reply: the three surplus records must go and the first two must be
  // overwritten.
  ArrayOfMessageInfoRec messages(5, RecordWithId(9));
  EXPECT_TRUE(List(GetMessagesReply({WithId("1"), WithId("2")}), messages).empty());
  EXPECT_EQ(messages, (ArrayOfMessageInfoRec{RecordWithId(1), RecordWithId(2)}));
}

// A text of spaces is the member's data, not indentation.
TEST_F(MessageListing, ReadsTextsOfSpacesAsWritten) {
  MessageMembers members;
  // An empty content or title would end the listing with a failure, so dropping these spaces would
  // lose the record as well as the text.
  members.Content = "   ";
  members.Title = " \t ";
  members.Description = " ";
  ArrayOfMessageInfoRec messages;
  EXPECT_TRUE(List(GetMessagesReply({members}), messages).empty());

  TMessageInfoRec expected = DefaultRecord();
  expected.Content = "   ";
  expected.Title = " \t ";
  expected.Description = " ";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], expected);
}

// A result of this many empty message elements, as a hostile service could send.
std::string EmptyMessages(std::size_t count) {
  std::string records;
  // Each element is 16 bytes of text but asks for a complete record, so a small reply can demand
  // far more memory than its own size. 2000 of them are 32,000 bytes.
  for (std::size_t i = 0; i < count; ++i) records += "<a:MessageInfo/>";
  return testing::OperationReply(
      "GetMessages",
      {R"(<GetMessagesResult xmlns:a="http://schemas.datacontract.org/2004/07/SendService">)" +
       records + "</GetMessagesResult>"});
}

// One row: the bound in bytes, the length the array should have afterwards and the one failure
// detail expected, which gives the bound in KiB.
struct MemoryBoundCase {
  const char* name;
  std::size_t maxReplyMemory;
  std::size_t lengthAfter;  // 0: the array is left as passed
  std::string detail;
  friend void PrintTo(const MemoryBoundCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface rather than TestWithParam, because MessageListing already derives from Test
// and a second Test base would make the class ambiguous.
class MemoryBounds : public MessageListing, public ::testing::WithParamInterface<MemoryBoundCase> {};

// The records a reply asks for count against the same bound as its tree, before any is made.
TEST_P(MemoryBounds, LimitWhatAListingMayTake) {
  ScriptedServer server(std::vector<std::string>{EmptyMessages(2000)});
  const RecordingContext recording(server);
  // List() offers no way to change the settings, so this test makes the call itself with its own
  // context.
  ServiceContext context = recording.Context();
  context.settings.maxReplyMemory = GetParam().maxReplyMemory;
  // One record beforehand tells an array left alone from one that was emptied or resized.
  ArrayOfMessageInfoRec messages{RecordWithId(5)};
  // A password that no detail can hold, since details are masked for it.
  TSendSmsWS::GetMessages("u", "secret-1", 2, {"30001"}, 1, 10, messages, context);

  EXPECT_EQ(recording.Notices(), testing::OneFailureNotice());
  EXPECT_EQ(recording.Details(), std::vector<std::string>{GetParam().detail});
  if (GetParam().lengthAfter == 0) {
    EXPECT_EQ(messages, ArrayOfMessageInfoRec{RecordWithId(5)});
  } else {
    EXPECT_EQ(messages.size(), GetParam().lengthAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryBounds,
    ::testing::Values(
        MemoryBoundCase{"RecordsWithinTheBoundAreMadeAndReadUntilTheFirstFailure", 4 * 1024 * 1024,
                        2000, "the reply has no node at s:Body/0/0/0/7; the request was sent in full"},
        MemoryBoundCase{"RecordsOverTheBoundAreNeverMade", 256 * 1024, 0,
                        "the reply's 2000 messages would take over 256 KiB of memory; the request was sent in full"},
        MemoryBoundCase{"TreeOverTheBoundIsNeverBuilt", 8 * 1024, 0,
                        "the reply would take over 8 KiB of memory once parsed; the request was sent in full"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DescriptionCase {
  const char* name;
  // Without a value the member is sent as nil, which is not the same as an element with empty
  // text.
  std::optional<std::string> member;
  std::string expected;
  friend void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.name; }
};

class Descriptions : public MessageListing, public ::testing::WithParamInterface<DescriptionCase> {};

// The record passed in held another description: it must not survive a missing one.
TEST_P(Descriptions, AreReadOnlyWhenTheMemberHasText) {
  MessageMembers members;
  members.Description = GetParam().member;
  // This and the next two members are read after the description. Their values differ from the
  // defaults, so the test also shows that reading goes on past a missing description.
  members.NotSent = "4";
  members.MoneyIsRefunded = "true";
  members.IsRead = "false";
  TMessageInfoRec stale = DefaultRecord();
  stale.Description = "stale";
  ArrayOfMessageInfoRec messages{stale};

  EXPECT_TRUE(List(GetMessagesReply({members}), messages).empty());

  TMessageInfoRec expected = DefaultRecord();
  expected.Description = GetParam().expected;
  expected.NotSent = 4;
  expected.MoneyIsRefunded = true;
  expected.IsRead = false;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], expected);
}

// A nil or empty description is no failure and reads as "", unlike the other text members, for
// which an empty text ends the listing.
INSTANTIATE_TEST_SUITE_P(Table, Descriptions,
                         ::testing::Values(DescriptionCase{"Nil", std::nullopt, ""},
                                           DescriptionCase{"EmptyElement", "", ""},
                                           DescriptionCase{"Text", "توضیح", "توضیح"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row gives the three coded members together, with the number each should become.
struct CodesCase {
  const char* name;
  std::string type, lang, status;
  std::int32_t expectedType, expectedLang, expectedStatus;
  friend void PrintTo(const CodesCase& c, std::ostream* out) { *out << c.name; }
};

class CodedMembers : public MessageListing, public ::testing::WithParamInterface<CodesCase> {};

TEST_P(CodedMembers, ReadNamesInAnyCaseAndUnknownNamesAsMinusTen) {
  MessageMembers members;
  members.MessageType = GetParam().type;
  members.Lang = GetParam().lang;
  members.Status = GetParam().status;
  ArrayOfMessageInfoRec messages;
  // A name that is not known becomes -10 without a notice and the listing goes on; an empty one
  // stops it, as the BadMembers rows show.
  EXPECT_TRUE(List(GetMessagesReply({members}), messages).empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].MessageType, GetParam().expectedType);
  EXPECT_EQ(messages[0].Lang, GetParam().expectedLang);
  EXPECT_EQ(messages[0].Status, GetParam().expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodedMembers,
    ::testing::Values(CodesCase{"LowerCase", "in", "fa", "pending", 1, 1, 1},
                      CodesCase{"UpperCase", "OUT", "EN", "NOCREDIT", 2, 2, 8},
                      CodesCase{"MixedCase", "sChEdUlE", "En", "notApproved", 3, 2, 4},
                      CodesCase{"UnknownNames", "Inbox", "AR", "Sent", -10, -10, -10}),
    [](const auto& info) { return std::string(info.param.name); });

// The order in which a record's fields are read; a failure leaves the ones before it set.
using FieldCopy = void (*)(TMessageInfoRec& to, const TMessageInfoRec& from);
// The index is the number of fields read before this one, which is what fieldsReadBefore counts. A
// new field needs a larger array size and higher counts in the rows after it; an array with too
// few entries would still compile and hold null pointers at its end.
const std::array<FieldCopy, 19> kReadingOrder{
    [](auto& t, auto& f) { t.MessageId = f.MessageId; },
    [](auto& t, auto& f) { t.UserId = f.UserId; },
    [](auto& t, auto& f) { t.Tariff = f.Tariff; },
    [](auto& t, auto& f) { t.Content = f.Content; },
    [](auto& t, auto& f) { t.ActionDateTime = f.ActionDateTime; },
    [](auto& t, auto& f) { t.MessageType = f.MessageType; },
    [](auto& t, auto& f) { t.Sender = f.Sender; },
    [](auto& t, auto& f) { t.Receiver = f.Receiver; },
    [](auto& t, auto& f) { t.Flash = f.Flash; },
    [](auto& t, auto& f) { t.Pages = f.Pages; },
    [](auto& t, auto& f) { t.Lang = f.Lang; },
    [](auto& t, auto& f) { t.Status = f.Status; },
    [](auto& t, auto& f) { t.Title = f.Title; },
    [](auto& t, auto& f) { t.Count = f.Count; },
    [](auto& t, auto& f) { t.Sent = f.Sent; },
    [](auto& t, auto& f) { t.Description = f.Description; },
    [](auto& t, auto& f) { t.NotSent = f.NotSent; },
    [](auto& t, auto& f) { t.MoneyIsRefunded = f.MoneyIsRefunded; },
    [](auto& t, auto& f) { t.IsRead = f.IsRead; },
};

// Starts from a default record and copies the first fieldsRead fields, so 2 gives MessageId and
// UserId only. The count must not exceed 19, the length of the table.
TMessageInfoRec FirstFieldsOf(const TMessageInfoRec& full, std::size_t fieldsRead) {
  TMessageInfoRec partial;
  for (std::size_t i = 0; i < fieldsRead; ++i) kReadingOrder[i](partial, full);
  return partial;
}

// One row: how a good record is damaged, and how many fields are read before the damage is met.
struct BadMemberCase {
  const char* name;
  std::function<void(MessageMembers&)> spoil;
  std::size_t fieldsReadBefore;
  friend void PrintTo(const BadMemberCase& c, std::ostream* out) { *out << c.name; }
};

class BadMembers : public MessageListing, public ::testing::WithParamInterface<BadMemberCase> {};

TEST_P(BadMembers, StopTheListingAndKeepWhatWasRead) {
  // The damaged record stands between two good ones, so the test sees what becomes of the records
  // before it, at it and after it.
  MessageMembers spoiled = WithId("2");
  GetParam().spoil(spoiled);
  ArrayOfMessageInfoRec messages;
  EXPECT_EQ(List(GetMessagesReply({WithId("1"), spoiled, WithId("3")}), messages),
            testing::OneFailureNotice());
  // The array already has its full length when the failure comes, since it is sized before the
  // records are read.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], RecordWithId(1));
  // For the tariff "1,5" the count is 2: MessageId is 2 and UserId is 7, and everything from the
  // tariff on has its default value.
  EXPECT_EQ(messages[1], FirstFieldsOf(RecordWithId(2), GetParam().fieldsReadBefore));
  // The third record is good in the reply but is not reached, so it stays as it was made.
  EXPECT_EQ(messages[2], TMessageInfoRec{});
}

// The rows follow the reading order, from 0 to 18. There is none for 15, the description, because
// an empty text is allowed there.
INSTANTIATE_TEST_SUITE_P(
    Table, BadMembers,
    ::testing::Values(
        BadMemberCase{"MessageIdLetters", [](auto& m) { m.MessageId = "x"; }, 0},
        BadMemberCase{"UserIdEmpty", [](auto& m) { m.UserId = ""; }, 1},
        BadMemberCase{"TariffWithComma", [](auto& m) { m.Tariff = "1,5"; }, 2},
        BadMemberCase{"ContentEmpty", [](auto& m) { m.Content = ""; }, 3},
        BadMemberCase{"ActionDateTimeEmpty", [](auto& m) { m.ActionDateTime = ""; }, 4},
        BadMemberCase{"ActionDateTimeLetters", [](auto& m) { m.ActionDateTime = "soon"; }, 4},
        BadMemberCase{"MessageTypeEmpty", [](auto& m) { m.MessageType = ""; }, 5},
        BadMemberCase{"SenderEmpty", [](auto& m) { m.Sender = ""; }, 6},
        BadMemberCase{"ReceiverEmpty", [](auto& m) { m.Receiver = ""; }, 7},
        BadMemberCase{"FlashYes", [](auto& m) { m.Flash = "yes"; }, 8},
        BadMemberCase{"PagesWithFraction", [](auto& m) { m.Pages = "2.0"; }, 9},
        BadMemberCase{"LangEmpty", [](auto& m) { m.Lang = ""; }, 10},
        BadMemberCase{"StatusEmpty", [](auto& m) { m.Status = ""; }, 11},
        BadMemberCase{"TitleEmpty", [](auto& m) { m.Title = ""; }, 12},
        BadMemberCase{"CountEmpty", [](auto& m) { m.Count = ""; }, 13},
        BadMemberCase{"SentInWords", [](auto& m) { m.Sent = "one"; }, 14},
        BadMemberCase{"NotSentSignAlone", [](auto& m) { m.NotSent = "-"; }, 16},
        BadMemberCase{"MoneyIsRefundedNo", [](auto& m) { m.MoneyIsRefunded = "no"; }, 17},
        BadMemberCase{"IsReadEmpty", [](auto& m) { m.IsRead = ""; }, 18}),
    [](const auto& info) { return std::string(info.param.name); });

// Each listing reads the machine's zone again: TZ changes here without anyone calling tzset.
TEST(MessageListingClock, ReadsTheZoneAgainForEachListing) {
  const ScopedTimeZone utc(kUtc);
  // Each call starts its own server and makes a complete listing, so the only thing that differs
  // between calls is the zone in force.
  const auto listedTime = [] {
    ScriptedServer server(std::vector<std::string>{GetMessagesReply({MessageMembers{}})});
    const RecordingContext recording(server);
    ArrayOfMessageInfoRec messages;
    TSendSmsWS::GetMessages("u", "p", 2, {"30001"}, 1, 10, messages, recording.Context());
    // A listing that failed gives a text no time can equal, so the comparison fails without
    // reading a missing element.
    return messages.size() == 1 ? testing::Show(messages[0].ActionDateTime) : "no record";
  };
  EXPECT_EQ(listedTime(), testing::Show(LocalTime(2016, 5, 30, 7, 4, 22)));
  {
    // In a POSIX zone string the sign is reversed: -4:30 means ahead of UTC, so 07:04:22 becomes
    // 11:34:22.
    const testing::ScopedEnvironmentVariable tehran("TZ", "<+0430>-4:30");
    EXPECT_EQ(listedTime(), testing::Show(LocalTime(2016, 5, 30, 11, 34, 22)));
  }
  // The variable went back to UTC at the end of the block, so this catches a zone kept from the
  // second listing.
  EXPECT_EQ(listedTime(), testing::Show(LocalTime(2016, 5, 30, 7, 4, 22)));
}

// The service stamps 11:34:22 on its own clock, 4 h 30 min ahead of the time read.
TEST(MessageListingClock, GivesTheStampLessFourHoursThirtyInEveryZone) {
  // Pairs a zone with the local time the same stamp should give there.
  struct Zone {
    const char* tz;
    LocalDateTime expected;
  };
  for (const Zone& zone : {Zone{"UTC0", LocalTime(2016, 5, 30, 7, 4, 22)},
                           Zone{"<+0430>-4:30", LocalTime(2016, 5, 30, 11, 34, 22)}}) {
    // Declared inside the loop, so each zone is undone before the next one is set.
    const ScopedTimeZone pinned(zone.tz);
    ScriptedServer server(std::vector<std::string>{GetMessagesReply({MessageMembers{}})});
    const RecordingContext recording(server);
    ArrayOfMessageInfoRec messages;
    TSendSmsWS::GetMessages("u", "p", 2, {"30001"}, 1, 10, messages, recording.Context());
    ASSERT_EQ(messages.size(), 1u);
    // Both times are compared as text, which makes a failure readable, and the zone is added to
    // show which round failed.
    EXPECT_EQ(testing::Show(messages[0].ActionDateTime), testing::Show(zone.expected)) << zone.tz;
  }
}

}  // namespace
}  // namespace sms
