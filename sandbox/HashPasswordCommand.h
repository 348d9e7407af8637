// smsdesk-sandbox --hash-password: turns a password, typed or piped in, into the line that
// stores it in an accounts file.
#pragma once

#include <istream>
#include <ostream>

namespace sandbox {

// Reads the first line of in as the password, every byte but the line end, and writes its
// password-hash line to out. False when in holds no password.
bool WritePasswordHashLine(std::istream& in, std::ostream& out);

}  // namespace sandbox
