// The service's clock as its replies say it: the HTTP Date header, read in each of its forms
// and carried from a listing's reply to its caller.
#include <gtest/gtest.h>

#include <smsdesk/Client.h>
#include <smsdesk/ReplyDate.h>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using namespace std::chrono;
using testing::GetMessagesReply;
using testing::MessageMembers;
using testing::ScriptedServer;
using testing::ScriptStep;

// An expected of nullopt means the text must be refused. The name also becomes the test's suffix,
// so it must be unique in the table and made of letters, digits or underscores.
struct DateText {
  const char* name;
  const char* text;
  std::optional<sys_seconds> expected;
};

void PrintTo(const DateText& row, std::ostream* out) { *out << row.name; }

// Both dates are built as UTC calendar values, so the expected results do not pass through the
// parser under test.
constexpr sys_seconds kNov6 = sys_days{year{1994} / 11 / 6} + hours(8) + minutes(49) + seconds(37);
constexpr sys_seconds kJan3 = sys_days{year{2027} / 1 / 3} + hours(19) + minutes(5) + seconds(9);

class HttpDates : public ::testing::TestWithParam<DateText> {};

// Comparing optionals lets one assertion cover both kinds of row: a refusal equals nullopt, a read
// date equals its second.
TEST_P(HttpDates, ReadEachFormARecipientMustReadAndNothingElse) {
  EXPECT_EQ(ParseHttpDate(GetParam().text), GetParam().expected) << GetParam().text;
}

// The two-digit year 27 of the Rfc850 row must come out as 2027. A second of 60 is held at 59,
// because sys_seconds has no leap second to name. Several refused rows change a readable text in
// one place, so each shows a single check, such as the one-digit day or the text after GMT.
INSTANTIATE_TEST_SUITE_P(
    Forms, HttpDates,
    ::testing::Values(DateText{"ImfFixdate", "Sun, 06 Nov 1994 08:49:37 GMT", kNov6},
                      DateText{"ImfFixdateOfToday", "Sun, 03 Jan 2027 19:05:09 GMT", kJan3},
                      DateText{"Rfc850", "Sunday, 03-Jan-27 19:05:09 GMT", kJan3},
                      DateText{"Asctime", "Sun Nov  6 08:49:37 1994", kNov6},
                      DateText{"LeapSecondHeldAtTheMinutesLastSecond", "Sat, 31 Dec 2016 23:59:60 GMT",
                               sys_days{year{2016} / 12 / 31} + hours(23) + minutes(59) + seconds(59)},
                      DateText{"Empty", "", std::nullopt},
                      DateText{"NotGmt", "Sun, 06 Nov 1994 08:49:37 +0430", std::nullopt},
                      DateText{"NoZone", "Sun, 06 Nov 1994 08:49:37", std::nullopt},
                      DateText{"OneDigitDay", "Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
                      DateText{"NoSuchMonth", "Sun, 06 Noe 1994 08:49:37 GMT", std::nullopt},
                      DateText{"NoSuchDay", "Sun, 30 Feb 1994 08:49:37 GMT", std::nullopt},
                      DateText{"HourPastTheDay", "Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                      DateText{"TrailingText", "Sun, 06 Nov 1994 08:49:37 GMT; x", std::nullopt},
                      DateText{"XmlDateTime", "1994-11-06T08:49:37Z", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A GetMessages reply with a Date header, or with none.
std::string ListingReply(const std::string& date) {
  std::string reply = GetMessagesReply({MessageMembers{}});
  // The first CRLF ends the status line, and adding 2 steps past it, so Date becomes the first
  // header and the body is untouched.
  if (!date.empty()) reply.insert(reply.find("\r\n") + 2, "Date: " + date + "\r\n");
  return reply;
}

class ListingDate : public ::testing::TestWithParam<bool> {};  // with a trace: the body kept whole

TEST_P(ListingDate, IsTheReplysDateHeaderBesideWhenItCame) {
  // The order matters: the first call below expects the dated reply and the second the undated
  // one.
  ScriptedServer server(std::vector<std::string>{ListingReply("Sun, 03 Jan 2027 19:05:09 GMT"), ListingReply("")});
  const Client client(testing::SettingsFor(server), GetParam() ? ExchangeTrace([](const std::string&) {}) : ExchangeTrace{});
  // Both bounds are cut to whole milliseconds to match a receivedAt cut the same way. Uncut, a
  // before of 5.0007 s would exceed a receivedAt of 5.000 s taken just after it.
  const auto before = time_point_cast<milliseconds>(system_clock::now());
  const Outcome<MessagePage> dated = client.GetMessagePage("u", "p", 2, {"30001"}, 1, 10);
  const auto after = time_point_cast<milliseconds>(system_clock::now());
  ASSERT_TRUE(dated) << dated.failure().detail;
  EXPECT_EQ(dated.value().messages.size(), 1u);
  ASSERT_TRUE(dated.value().date);
  EXPECT_EQ(dated.value().date->serviceTime, kJan3);
  EXPECT_GE(dated.value().date->receivedAt, before);
  EXPECT_LE(dated.value().date->receivedAt, after);
  // The offset is service time minus local time, so it is positive when the service's clock runs
  // ahead.
  EXPECT_EQ(dated.value().date->Offset(), kJan3 - dated.value().date->receivedAt);

  // A reply without the header is still a success, and the same client must not carry over the
  // first reply's date.
  const Outcome<MessagePage> undated = client.GetMessagePage("u", "p", 2, {"30001"}, 1, 10);
  ASSERT_TRUE(undated);
  EXPECT_EQ(undated.value().messages.size(), 1u);
  EXPECT_FALSE(undated.value().date);
}

INSTANTIATE_TEST_SUITE_P(Reading, ListingDate, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Traced" : "Streamed"; });

// Both replies go out in one step. If headers were gathered across them, the page would carry the
// 1994 date of the 100 Continue.
TEST(ListingDateOfAnInterimReply, IsNotTakenForTheFinalReplysOwn) {
  ScriptedServer server(std::vector<ScriptStep>{
      {"HTTP/1.1 100 Continue\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n" + ListingReply("")}});
  const Client client(testing::SettingsFor(server));
  const Outcome<MessagePage> page = client.GetMessagePage("u", "p", 2, {"30001"}, 1, 10);
  ASSERT_TRUE(page) << page.failure().detail;
  EXPECT_FALSE(page.value().date);
}

}  // namespace
}  // namespace sms
