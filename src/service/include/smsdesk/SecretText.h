// Text that holds a password, overwritten before its memory goes back: once a call ends, no
// copy of the password stays behind in freed memory for a core dump or a debugger to find.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sms {

// Overwrites the bytes in a way the compiler cannot leave out as a dead store.
void WipeBytes(void* data, std::size_t size) noexcept;

// Overwrites every byte of the string's buffer, its spare capacity included, and empties it.
void Wipe(std::string& text) noexcept;

// A std::string that is wiped when it ends and whose old buffer is wiped whenever it grows.
// A moved-from SecretText is empty and wiped.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text);
  // Takes the buffer over and wipes what the moved-from string kept in place.
  explicit SecretText(std::string&& text) noexcept;
  SecretText(const SecretText& other);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText other) noexcept;
  ~SecretText();

  // Room for `size` bytes in all, so that appending up to it never moves the text.
  void Reserve(std::size_t size);
  void Append(std::string_view piece);
  void Append(char c) { Append(std::string_view(&c, 1)); }
  // Drops the last character, if any, without giving any memory back.
  void PopBack() noexcept;

  const std::string& Text() const noexcept { return text_; }
  bool Empty() const noexcept { return text_.empty(); }
  std::size_t Size() const noexcept { return text_.size(); }

 private:
  std::string text_;
};

}  // namespace sms
