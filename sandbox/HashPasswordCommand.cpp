#include "HashPasswordCommand.h"

#include <string>

#include "Accounts.h"

namespace sandbox {

bool WritePasswordHashLine(std::istream& in, std::ostream& out) {
  std::string password;
  std::getline(in, password);
  // A line typed on Windows, or piped from a file written there, ends in CR LF.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) return false;
  out << PasswordHashLine(password) << "\n";
  return true;
}

}  // namespace sandbox
