// Small ASCII text rules shared by the conversions, the name codes and the argument checks.
#pragma once

#include <algorithm>
#include <string_view>

namespace sms {

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Blank: nothing left after removing every leading and trailing character with code 32
// or less. UTF-8 continuation bytes are above 127, so multi-byte letters are never removed.
inline bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace sms
