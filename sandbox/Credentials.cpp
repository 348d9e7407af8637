#include "Credentials.h"

#include <algorithm>
#include <map>

namespace sandbox {
namespace {

// The iteration count most of the accounts' hashes use, so that the stand-in costs what a
// typical known user costs.
int UsualIterations(const std::vector<Account>& accounts) {
  std::map<int, int> uses;
  for (const Account& account : accounts) {
    if (account.passwordHash) ++uses[account.passwordHash->Iterations()];
  }
  // On a tie the lowest iteration count wins: the map ascends and max_element keeps the first
  // maximum.
  const auto most = std::max_element(uses.begin(), uses.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == uses.end() ? PasswordHash::kDefaultIterations : most->first;
}

}  // namespace

Credentials::Credentials(const std::vector<Account>& accounts)
    : standIn_(PasswordHash::Unmatchable(UsualIterations(accounts))) {
  for (std::size_t index = 0; index < accounts.size(); ++index) {
    // For a repeated name emplace keeps the first account; hashes_ still grows, so indexes stay
    // aligned.
    accountByName_.emplace(accounts[index].userName, index);
    hashes_.push_back(accounts[index].passwordHash);
  }
}

const PasswordHash& Credentials::HashChecked(const std::string& userName) const {
  const auto found = accountByName_.find(userName);
  if (found == accountByName_.end() || !hashes_[found->second]) return standIn_;
  return *hashes_[found->second];
}

std::optional<std::size_t> Credentials::Open(const std::string& userName, const std::string& password) const {
  const bool matches = HashChecked(userName).Matches(password);  // computed for every name alike
  const auto found = accountByName_.find(userName);
  if (!matches || found == accountByName_.end() || !hashes_[found->second]) return std::nullopt;
  return found->second;
}

}  // namespace sandbox
