// Account passwords kept in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret, one per service and user name, so that a program nobody types into (the timer
// that runs scheduled campaigns) can still sign in. The store never holds one.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <smsdesk/SecretText.h>

namespace smsdesk {

// The Secret Service could not be reached or refused. what() is one line saying why.
class KeyringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nothing when none is kept for the account, or when there is no Secret Service to ask.
std::optional<sms::SecretText> KeptPassword(const std::string& endpoint, const std::string& userName);

// Throws KeyringError.
void KeepPassword(const std::string& endpoint, const std::string& userName, const sms::SecretText& password);

// Says whether there was one to forget. Throws KeyringError.
bool ForgetPassword(const std::string& endpoint, const std::string& userName);

}  // namespace smsdesk
