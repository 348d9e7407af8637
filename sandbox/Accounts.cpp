/*
 * Turns the text of an accounts file into filter words and accounts, or throws an error that names
 * a line. ParseAccounts walks the lines in order and gives each one with content to a LineReader,
 * which hands out words from the left. Settings go to the account opened last, so an account line
 * must come before its settings. An account is checked as a whole only when the next one opens or
 * the text ends, because its settings may come in different orders. LoadAccounts puts the file's
 * path in front of the parser's errors.
 */
#include "Accounts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace sandbox {
namespace {

constexpr std::string_view kPasswordHashKey = "password-hash";
// The carriage return counts as a blank, so a file with CRLF line ends reads the same as one with
// LF.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Reads one line of the file word by word; a text value takes the rest of the line.
class LineReader {
 public:
  LineReader(std::string_view line, int lineNumber) : rest_(Trim(line)), lineNumber_(lineNumber) {}

  // Takes the text up to the next blank and drops the blanks after it: "credit  1000" gives
  // "credit" and leaves "1000". The word is empty only when the line is used up.
  std::string Word(std::string_view what) {
    const auto end = rest_.find_first_of(kBlanks);
    std::string_view word = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : Trim(rest_.substr(end));
    if (word.empty()) Fail("missing " + std::string(what));
    return std::string(word);
  }

  std::string Rest(std::string_view what) {
    std::string text(rest_);
    rest_ = {};
    if (text.empty()) Fail("missing " + std::string(what));
    return text;
  }

  template <typename Number>
  Number NumberWord(std::string_view what) {
    const std::string word = Word(what);
    Number value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x". A value outside Number's range, such as 3000000000 for a 32-bit id, comes back as an
    // error.
    if (error != std::errc{} || end != word.data() + word.size()) Fail("not a number: " + word);
    return value;
  }

  // A finite amount of zero or more: a credit or a price, which nan, inf or a minus sign would turn
  // into a send that raises the credit or a check that passes for every batch.
  double AmountWord(std::string_view what) {
    const std::string word = Word(what);
    double amount = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), amount);
    if (error != std::errc{} || end != word.data() + word.size()) Fail("not a number: " + word);
    // Needed as a separate check because from_chars reads "nan" and "inf" as valid doubles.
    if (!std::isfinite(amount) || !(amount >= 0)) {
      Fail(std::string(what) + " must be a finite amount of 0 or more, not " + word);
    }
    return amount;
  }

  // One of two words, read as false and true.
  bool Choice(std::string_view no, std::string_view yes) {
    const std::string word = Word(std::string(yes) + " or " + std::string(no));
    if (word == yes) return true;
    if (word != no) Fail("expected " + std::string(yes) + " or " + std::string(no) + ", not " + word);
    return false;
  }

  // Refuses what is left once a setting has all its values: "credit 10 20" fails on "20".
  void End() {
    if (!rest_.empty()) Fail("unexpected text: " + std::string(rest_));
  }

  // Being noreturn, it lets a function such as ReadPasswordHash end on a failure without returning
  // a value.
  [[noreturn]] void Fail(const std::string& message) const {
    throw AccountsFileError("line " + std::to_string(lineNumber_) + ": " + message);
  }

 private:
  // A view into the caller's line, which must outlive the reader. It is kept trimmed at both ends,
  // so it is empty exactly when nothing is left to read.
  std::string_view rest_;
  int lineNumber_;
};

AccountState ReadState(LineReader& reader) {
  static const std::map<std::string, AccountState> kStates = {
      {"active", AccountState::Active},
      {"inactive", AccountState::Inactive},
      {"blocked", AccountState::Blocked}};
  const std::string word = reader.Word("state");
  const auto found = kStates.find(word);
  if (found == kStates.end()) reader.Fail("unknown state: " + word);
  return found->second;
}

SenderLine ReadLine(LineReader& reader) {
  SenderLine line;
  line.number = reader.Word("line number");
  // Choice returns true for its second word, so "public" selects Public.
  line.kind = reader.Choice("private", "public") ? LineKind::Public : LineKind::Private;
  line.active = reader.Choice("inactive", "active");
  line.flash = reader.Choice("no-flash", "flash");
  line.title = reader.Rest("line title");
  return line;
}

PasswordHash ReadPasswordHash(LineReader& reader) {
  const std::string written = reader.Word("password hash");
  try {
    return PasswordHash::Parse(written);
  } catch (const PasswordHashFormatError& error) {
    // Reported again through the reader, so that a malformed hash carries its line number like
    // other faults.
    reader.Fail("bad password-hash: " + std::string(error.what()));
  }
}

// Repeating a setting with a single value replaces the earlier value, while each "line" and
// "received" adds an entry.
void ReadAccountSetting(const std::string& key, LineReader& reader, Account& account) {
  if (key == kPasswordHashKey) {
    account.passwordHash = ReadPasswordHash(reader);
  } else if (key == "password") {
    // Refused rather than hashed on load, so that no file keeps a password in the clear.
    reader.Fail("a password in the clear is refused: run smsdesk-sandbox --hash-password, type the password, "
                "and put the password-hash line it prints in place of this one");
  } else if (key == "user-id") {
    account.userId = reader.NumberWord<std::int32_t>("user id");
  } else if (key == "state") {
    account.state = ReadState(reader);
  } else if (key == "credit") {
    account.credit = reader.AmountWord("credit");
  } else if (key == "tariff") {
    account.tariff = reader.AmountWord("tariff");
  } else if (key == "daily-limit") {
    account.dailyLimit = reader.NumberWord<std::int64_t>("daily limit");
    // A negative limit would refuse every batch, for a reason the file does not show.
    if (account.dailyLimit < 0) reader.Fail("daily limit must be 0 or more, not " + std::to_string(account.dailyLimit));
  } else if (key == "web-service") {
    account.webServiceEnabled = reader.Choice("off", "on");
  } else if (key == "line") {
    account.lines.push_back(ReadLine(reader));
  } else if (key == "received") {
    ReceivedAtStart message;
    message.sender = reader.Word("sender");
    message.line = reader.Word("line");
    message.isRead = reader.Choice("unread", "read");
    message.text = reader.Rest("message text");
    account.received.push_back(std::move(message));
  } else {
    reader.Fail("unknown setting: " + key);
  }
  reader.End();
}

// Holds the rules that need the finished account: a received message may stand above the line it
// names. The number reported is that of the account's opening line, not of the setting at fault.
void CheckAccount(const Account& account, int lineNumber) {
  const auto fail = [&](const std::string& message) {
    // The line number comes first: a user name holding a NUL byte would cut off what follows.
    throw AccountsFileError("line " + std::to_string(lineNumber) + ": account " + account.userName + ": " +
                            message);
  };
  if (!account.passwordHash) fail("no password-hash");
  for (const ReceivedAtStart& message : account.received) {
    if (account.FindLine(message.line) == nullptr) fail("received on unknown line " + message.line);
  }
}

}  // namespace

// Gives the first match, or null. The pointer leads into lines, so it dangles once that vector
// grows or the account is destroyed.
const SenderLine* Account::FindLine(std::string_view number) const {
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const SenderLine& line) { return line.number == number; });
  return found == lines.end() ? nullptr : &*found;
}

AccountsFile ParseAccounts(std::string_view text) {
  AccountsFile file;
  int lineNumber = 0;
  int accountLine = 0;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    // Skipped lines are already counted, so reported numbers match the file. A '#' starts a
    // comment only as the first character that is not blank; later in a line it belongs to the
    // value.
    if (Trim(line).empty() || Trim(line).front() == '#') continue;

    LineReader reader(line, lineNumber);
    const std::string key = reader.Word("setting");
    if (key == "filter") {
      file.filteredWords.push_back(reader.Rest("filtered word"));
    } else if (key == "account") {
      if (!file.accounts.empty()) CheckAccount(file.accounts.back(), accountLine);
      Account account;
      account.userName = reader.Word("user name");
      reader.End();
      for (const Account& existing : file.accounts) {
        if (existing.userName == account.userName) reader.Fail("account listed twice: " + account.userName);
      }
      // A default id by position, taken before the account is added: 1 for the first, 3 for the
      // third. A user-id setting replaces it.
      account.userId = static_cast<std::int32_t>(file.accounts.size()) + 1;
      file.accounts.push_back(std::move(account));
      accountLine = lineNumber;
    } else if (file.accounts.empty()) {
      reader.Fail(key + " before the first account");
    } else {
      ReadAccountSetting(key, reader, file.accounts.back());
    }
  }
  // No account line follows the last account to trigger its check.
  if (!file.accounts.empty()) CheckAccount(file.accounts.back(), accountLine);
  return file;
}

AccountsFile LoadAccounts(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AccountsFileError("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  try {
    return ParseAccounts(content.str());
  } catch (const AccountsFileError& error) {
    throw AccountsFileError(path.string() + ": " + error.what());
  }
}

// Shares its key with ReadAccountSetting, so the parser accepts the line as written. No line break
// is added.
std::string PasswordHashLine(std::string_view password) {
  return std::string(kPasswordHashKey) + " " + PasswordHash::Create(password).ToString();
}

}  // namespace sandbox
