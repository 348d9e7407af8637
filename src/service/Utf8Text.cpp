/*
 * Decodes UTF-8 one sequence at a time and encodes code points back. DecodeUtf8At holds the rules
 * for a well-formed sequence and gives length 1 for anything else, so the loops over it always
 * move forward. The check and the clipping build on it and so agree on where a character ends.
 */
#include "Utf8Text.h"

namespace sms {
namespace {

struct SequenceStart {
  int length;         // 0: the byte starts no sequence
  char32_t payload;   // the lead byte's value bits
  char32_t smallest;  // a smaller value is an overlong form
};

SequenceStart ReadLead(unsigned char lead) {
  if (lead < 0x80) return {1, lead, 0};
  if ((lead & 0xE0) == 0xC0) return {2, char32_t(lead & 0x1F), 0x80};
  if ((lead & 0xF0) == 0xE0) return {3, char32_t(lead & 0x0F), 0x800};
  if ((lead & 0xF8) == 0xF0) return {4, char32_t(lead & 0x07), 0x10000};
  return {0, 0, 0};
}

bool IsSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

}  // namespace

Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t at) {
  const SequenceStart start = ReadLead(static_cast<unsigned char>(text[at]));
  // The length test comes first, so the loop below never reads past the end of a text cut off
  // inside a character.
  bool wellFormed = start.length > 0 && at + start.length <= text.size();
  char32_t value = start.payload;
  for (int k = 1; wellFormed && k < start.length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    wellFormed = (next & 0xC0) == 0x80;
    // For the bytes C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  // The bytes C0 AF decode to 0x2F, below the 0x80 a two-byte form must reach, so they are
  // refused.
  wellFormed = wellFormed && value >= start.smallest && value <= 0x10FFFF && !IsSurrogate(value);
  if (!wellFormed) return {kReplacementCharacter, 1, false};
  return {value, static_cast<std::size_t>(start.length), true};
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> codePoints;
  codePoints.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8At(text, at);
    codePoints.push_back(sequence.codePoint);
    at += sequence.length;
  }
  return codePoints;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
  const auto byte = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | (codePoint >> 6));
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | (codePoint >> 12));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | (codePoint >> 18));
    byte(0x80 | ((codePoint >> 12) & 0x3F));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

// A malformed byte comes back as the three bytes of U+FFFD, so the texts differ; a U+FFFD really
// written in the text comes back unchanged.
bool IsWellFormedUtf8(std::string_view text) {
  std::string again;
  for (const char32_t codePoint : DecodeUtf8(text)) {
    AppendUtf8(again, codePoint);
  }
  return again == text;
}

std::string ClippedUtf8(std::string_view text, std::size_t characters) {
  std::size_t end = 0;
  std::size_t kept = 0;
  // One place is left for the ellipsis: with 3 characters allowed, "abcde" stops after "ab" and
  // becomes "ab…", while "abc" is returned whole below.
  while (end < text.size() && kept + 1 < characters) {
    end += DecodeUtf8At(text, end).length;
    ++kept;
  }
  if (end >= text.size()) return std::string(text);
  // The last character fits when it is the text's last.
  if (end + DecodeUtf8At(text, end).length >= text.size()) return std::string(text);
  return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace sms
