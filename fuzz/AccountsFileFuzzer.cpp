// The sandbox's accounts-file loader, one fuzz input per file. Whatever the text, it
// is loaded or refused with the number of the line at fault, and no loaded amount is
// one that would make a send raise the credit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Accounts.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const sandbox::AccountsFile file = sandbox::ParseAccounts(text);
    for (const sandbox::Account& account : file.accounts) {
      fuzzing::Require(std::isfinite(account.credit) && account.credit >= 0,
                       "a loaded credit is finite and not negative: " + account.userName);
      fuzzing::Require(std::isfinite(account.tariff) && account.tariff >= 0,
                       "a loaded tariff is finite and not negative: " + account.userName);
      fuzzing::Require(account.dailyLimit >= 0, "a loaded daily limit is not negative: " + account.userName);
    }
  } catch (const sandbox::AccountsFileError& error) {
    fuzzing::Require(std::string_view(error.what()).find("line ") != std::string_view::npos,
                     std::string("a refusal names its line: ") + error.what());
  }
  return 0;
}
