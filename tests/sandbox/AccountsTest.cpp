#include "Accounts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sandbox {
namespace {

TEST(ParseAccounts, ReadsEverySettingOfAnAccount) {
  const AccountsFile file = ParseAccounts(
      "# comment line\n"
      "filter Casino Night\n"
      "\n"
      "account ali\n"
      "password  secret with spaces \n"
      "user-id 42\n"
      "state blocked\n"
      "credit 1234.5\n"
      "tariff 12.5\n"
      "daily-limit 7\n"
      "web-service off\n"
      "line 30001 private active no-flash خط اصلی من\n"
      "line 3000 public inactive flash Public\n"
      "received 0912 30001 read سلام دوست\n");

  ASSERT_EQ(file.filteredWords, std::vector<std::string>{"Casino Night"});
  ASSERT_EQ(file.accounts.size(), 1u);
  const Account& account = file.accounts[0];
  EXPECT_EQ(account.userName, "ali");
  EXPECT_EQ(account.password, "secret with spaces");
  EXPECT_EQ(account.userId, 42);
  EXPECT_EQ(account.state, AccountState::Blocked);
  EXPECT_EQ(account.credit, 1234.5);
  EXPECT_EQ(account.tariff, 12.5);
  EXPECT_EQ(account.dailyLimit, 7);
  EXPECT_FALSE(account.webServiceEnabled);

  ASSERT_EQ(account.lines.size(), 2u);
  const SenderLine* own = account.FindLine("30001");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->kind, LineKind::Private);
  EXPECT_TRUE(own->active);
  EXPECT_FALSE(own->flash);
  EXPECT_EQ(own->title, "خط اصلی من");
  const SenderLine* shared = account.FindLine("3000");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->kind, LineKind::Public);
  EXPECT_FALSE(shared->active);
  EXPECT_EQ(account.FindLine("300"), nullptr);

  ASSERT_EQ(account.received.size(), 1u);
  EXPECT_EQ(account.received[0].sender, "0912");
  EXPECT_EQ(account.received[0].line, "30001");
  EXPECT_TRUE(account.received[0].isRead);
  EXPECT_EQ(account.received[0].text, "سلام دوست");
}

TEST(ParseAccounts, GivesAnAccountWithoutUserIdItsPosition) {
  const AccountsFile file = ParseAccounts("account a\npassword p\naccount b\npassword q\n");
  ASSERT_EQ(file.accounts.size(), 2u);
  EXPECT_EQ(file.accounts[0].userId, 1);
  EXPECT_EQ(file.accounts[1].userId, 2);
  EXPECT_EQ(file.accounts[1].state, AccountState::Active);
  EXPECT_TRUE(file.accounts[1].webServiceEnabled);
}

struct BadFile {
  const char* name;
  const char* text;
  const char* expectedMessagePart;
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const BadFile& row, std::ostream* out) { *out << row.name; }

class ParseAccountsRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(ParseAccountsRefuses, NamingWhereAndWhy) {
  try {
    ParseAccounts(GetParam().text);
    FAIL() << "accepted";
  } catch (const AccountsFileError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().expectedMessagePart), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ParseAccountsRefuses,
    ::testing::Values(
        BadFile{"SettingBeforeAnyAccount", "credit 5\n", "line 1: credit before the first account"},
        BadFile{"UnknownSetting", "account a\npassword p\ncolour red\n", "line 3: unknown setting: colour"},
        BadFile{"AccountWithoutPassword", "account a\ncredit 5\naccount b\npassword p\n", "account a (line 1): no password"},
        BadFile{"LastAccountWithoutPassword", "account a\npassword p\naccount b\n", "account b (line 3): no password"},
        BadFile{"NumberWithTrailingText", "account a\npassword p\ncredit 5x\n", "line 3: not a number: 5x"},
        BadFile{"UnknownState", "account a\npassword p\nstate sleeping\n", "line 3: unknown state: sleeping"},
        BadFile{"LineWithoutTitle", "account a\npassword p\nline 3000 public active flash\n",
                "line 3: missing line title"},
        BadFile{"LineWithAWrongKind", "account a\npassword p\nline 3000 shared active flash T\n",
                "line 3: expected public or private, not shared"},
        BadFile{"DuplicateAccount", "account a\npassword p\naccount a\npassword q\n", "line 3: account listed twice"},
        BadFile{"ReceivedOnAnotherLine", "account a\npassword p\nline 1 private active flash T\nreceived 0912 2 read hi\n",
                "received on unknown line 2"},
        BadFile{"ExtraWordAfterAChoice", "account a\npassword p\nweb-service on now\n", "line 3: unexpected text: now"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(LoadAccounts, NamesTheFileThatCannotBeRead) {
  try {
    LoadAccounts("/nonexistent/accounts.txt");
    FAIL() << "loaded";
  } catch (const AccountsFileError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/accounts.txt"), std::string::npos);
  }
}

// The demo file is what the README's command serves; it must hold the documented accounts.
TEST(DemoAccounts, HoldAnActiveAnInactiveAndABlockedAccountWithLinesOfEveryKind) {
  const AccountsFile file = LoadAccounts(SANDBOX_DEMO_ACCOUNTS);
  const auto find = [&](const std::string& name) -> const Account* {
    for (const Account& account : file.accounts) {
      if (account.userName == name) return &account;
    }
    return nullptr;
  };
  const Account* demo = find("demo");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->state, AccountState::Active);
  ASSERT_NE(find("inactive"), nullptr);
  EXPECT_EQ(find("inactive")->state, AccountState::Inactive);
  ASSERT_NE(find("blocked"), nullptr);
  EXPECT_EQ(find("blocked")->state, AccountState::Blocked);

  bool privateActive = false, inactive = false, publicLine = false;
  for (const SenderLine& line : demo->lines) {
    privateActive |= line.kind == LineKind::Private && line.active;
    inactive |= !line.active;
    publicLine |= line.kind == LineKind::Public;
  }
  EXPECT_TRUE(privateActive && inactive && publicLine);
  EXPECT_FALSE(demo->received.empty());
}

}  // namespace
}  // namespace sandbox
