#include "PasswordMasking.h"

#include <algorithm>

#include "SoapEnvelope.h"

namespace sms {
namespace {

constexpr std::string_view kMask = "***";
constexpr std::string_view kLocalName = "password";

bool IsNameCharacter(char c) {
  return c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=';
}

// Where the name of the tag starting at `open` ("<" or "</") ends, and whether its local
// part (after an optional prefix) is "password".
bool IsPasswordTag(std::string_view xml, std::size_t nameStart, std::size_t& nameEnd) {
  nameEnd = nameStart;
  while (nameEnd < xml.size() && IsNameCharacter(xml[nameEnd])) ++nameEnd;
  std::string_view name = xml.substr(nameStart, nameEnd - nameStart);
  // The last colon ends the prefix: "a:password" matches, while "passwordHint" and "Password" do
  // not.
  if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
    name.remove_prefix(colon + 1);
  }
  return name == kLocalName;
}

void MaskContentLength(std::string& text) {
  constexpr std::string_view kName = "content-length:";
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t end = std::min(text.find('\n', line), text.size());
    const std::string_view head(text.data() + line, end - line);
    const bool named = head.size() >= kName.size() &&
                       std::equal(kName.begin(), kName.end(), head.begin(), [](char a, char b) {
                         return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                       });
    if (named) {
      const std::size_t valueEnd = head.ends_with('\r') ? end - 1 : end;
      text.replace(line + kName.size(), valueEnd - line - kName.size(), " ***");
      return;
    }
    if (head.empty() || head == "\r") return;  // the head ends at the first empty line
    line = end + 1;
  }
}

}  // namespace

std::string MaskPasswordElements(std::string_view xml) {
  std::string masked;
  masked.reserve(xml.size());
  std::size_t copied = 0;
  std::size_t search = 0;
  while ((search = xml.find('<', search)) != std::string_view::npos) {
    std::size_t nameEnd = 0;
    if (!IsPasswordTag(xml, search + 1, nameEnd)) {
      ++search;
      continue;
    }
    const std::size_t tagEnd = xml.find('>', nameEnd);
    if (tagEnd == std::string_view::npos) break;
    search = tagEnd + 1;
    if (xml[tagEnd - 1] == '/') continue;  // <password/> holds nothing
    // The content runs to the next end tag of a password element, or to the end.
    std::size_t contentEnd = search;
    // End tags of other elements are passed over, so nested markup is masked too. Without a
    // matching end tag, everything up to the end of the text is masked.
    for (;;) {
      contentEnd = xml.find("</", contentEnd);
      if (contentEnd == std::string_view::npos) break;
      std::size_t endNameEnd = 0;
      if (IsPasswordTag(xml, contentEnd + 2, endNameEnd)) break;
      contentEnd += 2;
    }
    masked.append(xml.substr(copied, search - copied));
    masked.append(kMask);
    // Copying resumes at the end tag, so both tags stay around the mask. The outer search then
    // meets that end tag and steps over it, because its name reads as empty at the slash.
    copied = contentEnd == std::string_view::npos ? xml.size() : contentEnd;
    if (contentEnd == std::string_view::npos) break;
    search = contentEnd;
  }
  if (copied < xml.size()) masked.append(xml.substr(copied));
  return masked;
}

PasswordRedaction::PasswordRedaction(const std::vector<std::string_view>& passwords) {
  const auto add = [this](SecretText form) {
    const auto same = [&](const SecretText& kept) { return kept.Text() == form.Text(); };
    if (std::none_of(forms_.begin(), forms_.end(), same)) forms_.push_back(std::move(form));
  };
  for (const std::string_view password : passwords) {
    if (password.empty()) continue;
    add(SecretText(password));
    add(SecretText(EscapeXmlText(password)));
  }
  std::sort(forms_.begin(), forms_.end(), [](const SecretText& a, const SecretText& b) {
    return a.Size() != b.Size() ? a.Size() > b.Size() : a.Text() < b.Text();
  });
}

std::string PasswordRedaction::Apply(std::string_view text) const {
  std::string redacted = MaskPasswordElements(text);
  for (const SecretText& secret : forms_) {
    const std::string& form = secret.Text();
    for (std::size_t at = redacted.find(form); at != std::string::npos;
         at = redacted.find(form, at + kMask.size())) {
      redacted.replace(at, form.size(), kMask);
    }
  }
  // The head's Content-Length of a text that held a password tells the password's length.
  if (redacted != text) MaskContentLength(redacted);
  return redacted;
}

}  // namespace sms
