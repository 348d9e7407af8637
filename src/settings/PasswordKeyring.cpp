#include "PasswordKeyring.h"

#include <libsecret/secret.h>

#include <memory>

namespace smsdesk {

namespace {

// One password an account: the service's address and the user name tell them apart.
const SecretSchema& Schema() {
  static const SecretSchema schema = {"org.smsdesk.AccountPassword",
                                      SECRET_SCHEMA_NONE,
                                      {{"endpoint", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, ErrorFree>;

// secret_password_free overwrites the password before it frees it.
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};

std::string Why(const GError* error) { return error != nullptr && error->message != nullptr ? error->message : "no reason given"; }

}  // namespace

std::optional<sms::SecretText> KeptPassword(const std::string& endpoint, const std::string& userName) {
  GError* raw = nullptr;
  const std::unique_ptr<gchar, PasswordFree> found(secret_password_lookup_sync(
      &Schema(), nullptr, &raw, "endpoint", endpoint.c_str(), "user", userName.c_str(), nullptr));
  const ErrorHolder error(raw);
  if (error || !found) return std::nullopt;  // no Secret Service is no password kept there
  return sms::SecretText(std::string_view(found.get()));
}

void KeepPassword(const std::string& endpoint, const std::string& userName, const sms::SecretText& password) {
  GError* raw = nullptr;
  const std::string label = "smsdesk: " + userName + " at " + endpoint;
  const gboolean kept = secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                   password.Text().c_str(), nullptr, &raw, "endpoint",
                                                   endpoint.c_str(), "user", userName.c_str(), nullptr);
  const ErrorHolder error(raw);
  if (!kept || error) throw KeyringError("the desktop's keyring did not keep the password: " + Why(error.get()));
}

bool ForgetPassword(const std::string& endpoint, const std::string& userName) {
  GError* raw = nullptr;
  const gboolean removed = secret_password_clear_sync(&Schema(), nullptr, &raw, "endpoint", endpoint.c_str(), "user",
                                                      userName.c_str(), nullptr);
  const ErrorHolder error(raw);
  if (error) throw KeyringError("the desktop's keyring could not be asked: " + Why(error.get()));
  return removed;
}

}  // namespace smsdesk
