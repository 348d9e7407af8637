// Persian and Arabic-Indic digits, as a Persian keyboard types them, made ASCII digits.
#pragma once

#include <string>
#include <string_view>

namespace smsdesk::sending {

// U+06F0..U+06F9 and U+0660..U+0669 become '0'..'9'; every other character is kept.
constexpr char32_t AsciiDigitOf(char32_t c) {
  if (c >= U'\u06F0' && c <= U'\u06F9') return U'0' + (c - U'\u06F0');  // Persian digits
  if (c >= U'\u0660' && c <= U'\u0669') return U'0' + (c - U'\u0660');  // Arabic-Indic digits
  return c;
}

// The same on UTF-8 text: the two digit ranges are the only two-byte runs it rewrites.
inline std::string WithAsciiDigits(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    if (lead == 0xDB && next >= 0xB0 && next <= 0xB9) {  // U+06F0..U+06F9
      ascii += static_cast<char>('0' + (next - 0xB0));
      ++at;
    } else if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) {  // U+0660..U+0669
      ascii += static_cast<char>('0' + (next - 0xA0));
      ++at;
    } else {
      ascii += text[at];
    }
  }
  return ascii;
}

}  // namespace smsdesk::sending
