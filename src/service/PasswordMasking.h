// Keeping passwords out of every trace and failure detail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <smsdesk/SecretText.h>

namespace sms {

// The XML text with the content of every password element (any prefix, any attributes)
// replaced by "***". The content ends at the element's end tag, so entity references and
// character references inside it are masked with it.
std::string MaskPasswordElements(std::string_view xml);

// Removes the passwords of one exchange from what it shows: password elements masked, then
// every further occurrence of a password, as written or XML-escaped, replaced by "***".
class PasswordRedaction {
 public:
  explicit PasswordRedaction(const std::vector<std::string_view>& passwords);
  std::string Apply(std::string_view text) const;

 private:
  std::vector<SecretText> forms_;  // longest first, so a longer form is never half-replaced
};

}  // namespace sms
