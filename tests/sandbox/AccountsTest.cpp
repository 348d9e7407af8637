#include "Accounts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace sandbox {
namespace {

// The password "p", as smsdesk-sandbox --hash-password prints it.
const std::string kHashOfP =
    "password-hash pbkdf2-sha256:10000:b5aae2024350e6597c789341474c35b4:"
    "dad70e402540f81511c522e427904fc879ccd063e5bc8b8bb19114e967ce63a2\n";

// An account "a" with the password "p", followed by the given lines.
std::string AccountA(std::string_view rest = "") { return "account a\n" + kHashOfP + std::string(rest); }

// Sets each setting to a value other than the one an account gets without it where this file shows
// that default: blocked instead of active, web-service off instead of on, user id 42 instead of
// position 1. A setting that was parsed but not stored would then fail here. The comment line and
// the blank line must leave no trace in the result.
TEST(ParseAccounts, ReadsEverySettingOfAnAccount) {
  const AccountsFile file = ParseAccounts(
      "# comment line\n"
      "filter Casino Night\n"
      "\n"
      "account ali\n" +
      kHashOfP +
      "user-id 42\n"
      "state blocked\n"
      "credit 1234.5\n"
      "tariff 12.5\n"
      "daily-limit 7\n"
      "web-service off\n"
      "line 30001 private active no-flash خط اصلی من\n"
      "line 3000 public inactive flash Public\n"
      "received 0912 30001 read سلام دوست\n");

  // The rest of the line is one entry, so a filter may contain spaces; splitting at the space
  // would give two words here.
  ASSERT_EQ(file.filteredWords, std::vector<std::string>{"Casino Night"});
  ASSERT_EQ(file.accounts.size(), 1u);
  const Account& account = file.accounts[0];
  EXPECT_EQ(account.userName, "ali");
  // ASSERT rather than EXPECT, because the next two lines dereference the hash and must not run
  // without one.
  ASSERT_TRUE(account.passwordHash);
  EXPECT_TRUE(account.passwordHash->Matches("p"));
  EXPECT_FALSE(account.passwordHash->Matches("q"));
  EXPECT_EQ(account.userId, 42);
  EXPECT_EQ(account.state, AccountState::Blocked);
  // 1234.5 and 12.5 have exact binary forms, so plain equality is enough for these amounts.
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
  // The title is what remains after the four fixed words, spaces included; the text of a received
  // message is taken the same way.
  EXPECT_EQ(own->title, "خط اصلی من");
  const SenderLine* shared = account.FindLine("3000");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->kind, LineKind::Public);
  EXPECT_FALSE(shared->active);
  // 300 begins both 30001 and 3000, so a lookup by prefix would find a line here. FindLine
  // compares the whole number and gives null for an unknown one.
  EXPECT_EQ(account.FindLine("300"), nullptr);

  ASSERT_EQ(account.received.size(), 1u);
  EXPECT_EQ(account.received[0].sender, "0912");
  EXPECT_EQ(account.received[0].line, "30001");
  EXPECT_TRUE(account.received[0].isRead);
  EXPECT_EQ(account.received[0].text, "سلام دوست");
}

// Positions count from 1. The second account has nothing but its password hash, so it also shows
// the defaults: active, with the web service on.
TEST(ParseAccounts, GivesAnAccountWithoutUserIdItsPosition) {
  const AccountsFile file = ParseAccounts(AccountA("account b\n" + kHashOfP));
  ASSERT_EQ(file.accounts.size(), 2u);
  EXPECT_EQ(file.accounts[0].userId, 1);
  EXPECT_EQ(file.accounts[1].userId, 2);
  EXPECT_EQ(file.accounts[1].state, AccountState::Active);
  EXPECT_TRUE(file.accounts[1].webServiceEnabled);
}

// Zero is the lower end of the allowed range for both amounts; the NegativeTariff and
// NegativeCredit rows below cover the other side of it.
TEST(ParseAccounts, TakesZeroAsAnAmount) {
  const AccountsFile file = ParseAccounts(AccountA("credit 0\ntariff 0\n"));
  EXPECT_EQ(file.accounts[0].credit, 0);
  EXPECT_EQ(file.accounts[0].tariff, 0);
}

// One refused file. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores. The text is a std::string because one row holds a NUL byte. The
// expected part is looked for anywhere in the message, so a row may leave out the line number or
// the end.
struct BadFile {
  const char* name;
  std::string text;
  const char* expectedMessagePart;
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const BadFile& row, std::ostream* out) { *out << row.name; }

class ParseAccountsRefuses : public ::testing::TestWithParam<BadFile> {};

// FAIL records the failure and returns without throwing, so the handler sees nothing but the
// parser's own error. An exception of another type passes the handler by and fails the test
// through the framework.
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
        BadFile{"UnknownSetting", AccountA("colour red\n"), "line 3: unknown setting: colour"},
        BadFile{"AccountWithoutPassword", "account a\ncredit 5\naccount b\n" + kHashOfP,
                "line 1: account a: no password-hash"},
        BadFile{"LastAccountWithoutPassword", AccountA("account b\n"), "line 3: account b: no password-hash"},
        BadFile{"NameWithANulByteWithoutPassword", AccountA(std::string("account b\0c\n", 12)),
                "line 3: account b"},
        BadFile{"PasswordInTheClear", "account a\npassword p\n",
                "line 2: a password in the clear is refused: run smsdesk-sandbox --hash-password"},
        BadFile{"PasswordHashWithoutValue", "account a\npassword-hash\n", "line 2: missing password hash"},
        BadFile{"PasswordHashOfAnotherScheme", "account a\npassword-hash md5:1000:00:00\n",
                "line 2: bad password-hash: unknown scheme md5"},
        BadFile{"PasswordHashCutShort", "account a\npassword-hash pbkdf2-sha256:10000:b5aae2024350e6597c789341474c35b4\n",
                "line 2: bad password-hash: expected pbkdf2-sha256:ITERATIONS:SALT_HEX:HASH_HEX"},
        BadFile{"TextAfterThePasswordHash", "account a\n" + kHashOfP.substr(0, kHashOfP.size() - 1) + " p\n",
                "line 2: unexpected text: p"},
        BadFile{"NumberWithTrailingText", AccountA("credit 5x\n"), "line 3: not a number: 5x"},
        BadFile{"NegativeTariff", AccountA("tariff -5\n"),
                "line 3: tariff must be a finite amount of 0 or more, not -5"},
        BadFile{"TariffNotANumber", AccountA("tariff nan\n"),
                "line 3: tariff must be a finite amount of 0 or more, not nan"},
        BadFile{"InfiniteTariff", AccountA("tariff inf\n"),
                "line 3: tariff must be a finite amount of 0 or more, not inf"},
        BadFile{"InfiniteCredit", AccountA("credit inf\n"),
                "line 3: credit must be a finite amount of 0 or more, not inf"},
        BadFile{"NegativeCredit", AccountA("credit -0.5\n"),
                "line 3: credit must be a finite amount of 0 or more, not -0.5"},
        BadFile{"CreditNotANumber", AccountA("credit NaN\n"),
                "line 3: credit must be a finite amount of 0 or more, not NaN"},
        BadFile{"CreditBeyondADouble", AccountA("credit 1e999\n"), "line 3: not a number: 1e999"},
        BadFile{"NegativeDailyLimit", AccountA("daily-limit -1\n"), "line 3: daily limit must be 0 or more, not -1"},
        BadFile{"UnknownState", AccountA("state sleeping\n"), "line 3: unknown state: sleeping"},
        BadFile{"LineWithoutTitle", AccountA("line 3000 public active flash\n"), "line 3: missing line title"},
        BadFile{"LineWithAWrongKind", AccountA("line 3000 shared active flash T\n"),
                "line 3: expected public or private, not shared"},
        BadFile{"DuplicateAccount", AccountA(AccountA()), "line 3: account listed twice"},
        BadFile{"ReceivedOnAnotherLine", AccountA("line 1 private active flash T\nreceived 0912 2 read hi\n"),
                "received on unknown line 2"},
        BadFile{"ExtraWordAfterAChoice", AccountA("web-service on now\n"), "line 3: unexpected text: now"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The error text reaches the terminal and logs: it must not carry the password it refuses.
TEST(ParseAccounts, RefusesAPasswordInTheClearWithoutRepeatingIt) {
  // The password stands on the very line that is refused, so a message quoting that line would
  // reveal it.
  try {
    ParseAccounts("account a\npassword hunter2 secret\n");
    FAIL() << "accepted";
  } catch (const AccountsFileError& error) {
    EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
  }
}

// The path must be in the message, since a missing file has no line number to point at.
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
  // Returns a pointer into file.accounts, good while file lives, or null when no account has the
  // name. The ASSERT_NE before each use keeps a missing account from being dereferenced.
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

  // The flags gather over all lines of the demo account, and one line may set two of them: an
  // inactive public line sets both inactive and publicLine.
  bool privateActive = false, inactive = false, publicLine = false;
  for (const SenderLine& line : demo->lines) {
    privateActive |= line.kind == LineKind::Private && line.active;
    inactive |= !line.active;
    publicLine |= line.kind == LineKind::Public;
  }
  EXPECT_TRUE(privateActive && inactive && publicLine);
  EXPECT_FALSE(demo->received.empty());

  // The window shows the credit as a count of SMS: every account charges 1 per part.
  for (const Account& account : file.accounts) EXPECT_EQ(account.tariff, 1) << account.userName;
  EXPECT_EQ(demo->credit, 5000);
}

// The README and scripts/run.sh hand these credentials out.
TEST(DemoAccounts, OpenWithTheDocumentedPassword) {
  const AccountsFile file = LoadAccounts(SANDBOX_DEMO_ACCOUNTS);
  ASSERT_FALSE(file.accounts.empty());
  // Takes the first account, so demo has to stay at the top of the file. The emptiness check comes
  // first because front() on an empty vector is undefined.
  const Account& demo = file.accounts.front();
  ASSERT_EQ(demo.userName, "demo");
  ASSERT_TRUE(demo.passwordHash);
  EXPECT_TRUE(demo.passwordHash->Matches("demo-pass"));
}

}  // namespace
}  // namespace sandbox
