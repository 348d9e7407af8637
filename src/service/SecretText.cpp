#include <smsdesk/SecretText.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

namespace sms {

void WipeBytes(void* data, std::size_t size) noexcept { OPENSSL_cleanse(data, size); }

void Wipe(std::string& text) noexcept {
  // Within its capacity a resize never reallocates, so this reaches the whole buffer.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

SecretText::SecretText(std::string_view text) : text_(text) {}

SecretText::SecretText(std::string&& text) noexcept : text_(std::move(text)) { Wipe(text); }

SecretText::SecretText(const SecretText& other) : text_(other.text_) {}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { Wipe(other.text_); }

SecretText& SecretText::operator=(SecretText other) noexcept {
  std::swap(text_, other.text_);
  return *this;
}

SecretText::~SecretText() { Wipe(text_); }

void SecretText::Reserve(std::size_t size) {
  if (size <= text_.capacity()) return;
  // Grown by hand, so that the old buffer is wiped rather than freed as it is.
  std::string grown;
  grown.reserve(size);
  grown.append(text_);
  Wipe(text_);
  std::swap(text_, grown);
}

void SecretText::Append(std::string_view piece) {
  const std::size_t needed = text_.size() + piece.size();
  if (needed > text_.capacity()) Reserve(std::max(needed, 2 * text_.capacity()));
  text_.append(piece);
}

void SecretText::PopBack() noexcept {
  if (text_.empty()) return;
  text_.back() = '\0';
  text_.pop_back();
}

}  // namespace sms
