// Which account a user name and password open.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Accounts.h"
#include "PasswordHash.h"

namespace sandbox {

// Every check computes one password hash of the same cost, whether or not the user name is
// known, so the time to answer does not tell which user names exist. Fixed at construction:
// safe to use from many threads at once.
class Credentials {
 public:
  explicit Credentials(const std::vector<Account>& accounts);

  // The index of the account, in the order given, that these credentials open.
  std::optional<std::size_t> Open(const std::string& userName, const std::string& password) const;

  // The hash a check of userName computes: the account's own or, for a name that no account
  // has, a stand-in of the accounts' usual cost that nothing opens.
  const PasswordHash& HashChecked(const std::string& userName) const;

 private:
  std::unordered_map<std::string, std::size_t> accountByName_;
  std::vector<std::optional<PasswordHash>> hashes_;  // by account index
  PasswordHash standIn_;
};

}  // namespace sandbox
