// The accounts the sandbox serves, as read from its accounts file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PasswordHash.h"

namespace sandbox {

enum class AccountState { Active, Inactive, Blocked };
enum class LineKind { Private, Public };

struct SenderLine {
  std::string number;
  LineKind kind = LineKind::Private;
  bool active = true;
  bool flash = true;  // whether the line may send flash messages
  std::string title;  // written as the Title of the line's messages
};

// A message already in the account's inbox when the sandbox starts.
struct ReceivedAtStart {
  std::string sender;
  std::string line;
  bool isRead = false;
  std::string text;
};

struct Account {
  std::string userName;
  std::optional<PasswordHash> passwordHash;
  std::int32_t userId = 0;
  AccountState state = AccountState::Active;
  double credit = 0;
  double tariff = 1;                // price of one message part to one recipient
  std::int64_t dailyLimit = 10000;  // recipients per wall-clock day
  bool webServiceEnabled = true;
  std::vector<SenderLine> lines;
  std::vector<ReceivedAtStart> received;

  const SenderLine* FindLine(std::string_view number) const;
};

struct AccountsFile {
  std::vector<std::string> filteredWords;
  std::vector<Account> accounts;
};

// A fault in the accounts file; what() names the line.
class AccountsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

AccountsFile ParseAccounts(std::string_view text);
AccountsFile LoadAccounts(const std::filesystem::path& path);

// The accounts-file line that stores password, hashed with a fresh salt.
std::string PasswordHashLine(std::string_view password);

}  // namespace sandbox
