// The names the service writes for a message's type, language and status.
#include <gtest/gtest.h>

#include <functional>

#include "uSmsUtils.h"

namespace sms {
namespace {

// One row for any of the three converters. They share a signature, so a single test body serves
// all the tables below.
struct CodeCase {
  const char* name;
  // GoogleTest finds this by argument type and prints the row's name in place of its raw bytes.
  friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }
  std::function<std::int32_t(const std::string&)> converter;
  std::string text;
  std::int32_t expected;
};

class MessageCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(MessageCodes, MapNamesIgnoringAsciiCase) {
  // The text is streamed as well, since a row's name need not show the exact spelling, as with "
  // In" in the row Spaced.
  EXPECT_EQ(GetParam().converter(GetParam().text), GetParam().expected) << GetParam().text;
}

const auto kType = &StrToMessageType;
const auto kLang = &StrToLang;
const auto kStatus = &StrToMessageStatus;

// The whole text has to match apart from case: "Inbox" begins with a known name and " In" only
// adds a space, yet both give -10, the result for anything unknown.
INSTANTIATE_TEST_SUITE_P(
    MessageType, MessageCodes,
    ::testing::Values(CodeCase{"In", kType, "In", 1}, CodeCase{"InLower", kType, "in", 1},
                      CodeCase{"Out", kType, "Out", 2}, CodeCase{"OutUpper", kType, "OUT", 2},
                      CodeCase{"Schedule", kType, "Schedule", 3},
                      CodeCase{"ScheduleMixed", kType, "sCHEDULE", 3},
                      CodeCase{"Unknown", kType, "Inbox", -10},
                      CodeCase{"Empty", kType, "", -10},
                      CodeCase{"Spaced", kType, " In", -10}),
    [](const auto& info) { return std::string(info.param.name); });

// "FAR" begins with "FA" but is longer, so a comparison of the first two letters alone would fail
// here.
INSTANTIATE_TEST_SUITE_P(
    Lang, MessageCodes,
    ::testing::Values(CodeCase{"FA", kLang, "FA", 1}, CodeCase{"FaLower", kLang, "fa", 1},
                      CodeCase{"EN", kLang, "EN", 2}, CodeCase{"EnMixed", kLang, "eN", 2},
                      CodeCase{"Arabic", kLang, "AR", -10}, CodeCase{"Empty", kLang, "", -10},
                      CodeCase{"Longer", kLang, "FAR", -10}),
    [](const auto& info) { return std::string(info.param.name); });

// The codes run from 1 to 10 with a gap at 5. Spelling is strict: "Canceled" gives 6, while
// "Cancelled" with a second l gives -10.
INSTANTIATE_TEST_SUITE_P(
    Status, MessageCodes,
    ::testing::Values(CodeCase{"Pending", kStatus, "Pending", 1},
                      CodeCase{"PendingLower", kStatus, "pending", 1},
                      CodeCase{"Illegal", kStatus, "Illegal", 2},
                      CodeCase{"Sending", kStatus, "SENDING", 3},
                      CodeCase{"NotApproved", kStatus, "NotApproved", 4},
                      CodeCase{"Canceled", kStatus, "Canceled", 6},
                      CodeCase{"Error", kStatus, "error", 7},
                      CodeCase{"NoCredit", kStatus, "NoCredit", 8},
                      CodeCase{"NotSent", kStatus, "notsent", 9},
                      CodeCase{"WaitForSend", kStatus, "WaitForSend", 10},
                      // No name has the code 5: the nearest names are not codes at all.
                      CodeCase{"Sent", kStatus, "Sent", -10},
                      CodeCase{"Delivered", kStatus, "Delivered", -10},
                      CodeCase{"CodeAsNumber", kStatus, "5", -10},
                      CodeCase{"Cancelled", kStatus, "Cancelled", -10},
                      CodeCase{"Empty", kStatus, "", -10}),
    [](const auto& info) { return std::string(info.param.name); });

// Every code read from a name gives that name back; codes without a name give none.
TEST(MessageCodeNames, NameEveryCodeAsTheServiceWritesIt) {
  // A name that stopped being recognised would turn into -10, whose name is empty, so this round
  // trip fails if either direction loses an entry.
  for (const char* name : {"In", "Out", "Schedule"}) {
    EXPECT_EQ(MessageTypeName(StrToMessageType(name)), name);
  }
  for (const char* name : {"FA", "EN"}) {
    EXPECT_EQ(LangName(StrToLang(name)), name);
  }
  for (const char* name : {"Pending", "Illegal", "Sending", "NotApproved", "Canceled", "Error",
                           "NoCredit", "NotSent", "WaitForSend"}) {
    EXPECT_EQ(MessageStatusName(StrToMessageStatus(name)), name);
  }
  // Three kinds of code without a name: the gap among the statuses, the result for unknown text,
  // and a number below the first code.
  EXPECT_EQ(MessageStatusName(5), "");
  EXPECT_EQ(MessageTypeName(-10), "");
  EXPECT_EQ(LangName(0), "");
}

}  // namespace
}  // namespace sms
