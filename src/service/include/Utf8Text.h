// UTF-8 text as Unicode code points and back, for the rules that look at characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sms {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct Utf8Sequence {
  char32_t codePoint;  // kReplacementCharacter when not well formed
  std::size_t length;  // 1 when not well formed
  bool wellFormed;
};

// The sequence that starts at text[at] (at < text.size()).
Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at);

// Each byte that does not start a well-formed sequence (overlong forms, surrogates and
// values past U+10FFFF included) reads as one replacement character.
std::vector<char32_t> DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& text, char32_t codePoint);

// No byte of the text is outside a well-formed sequence.
bool IsWellFormedUtf8(std::string_view text);

// At most `characters` characters of the text, for echoing input back: a longer one keeps
// its first characters and ends in "…" (which counts as one).
std::string ClippedUtf8(std::string_view text, std::size_t characters);

}  // namespace sms
