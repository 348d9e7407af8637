#include "PersianFolding.h"

#include "Utf8Digits.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// The character as a search compares it, or 0 for one it ignores.
char32_t Folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
  if (const char32_t digit = AsciiDigitOf(c); digit != c) return digit;
  switch (c) {
    case U'\u064A':  // Arabic yeh
    case U'\u0649':  // alef maksura
      return U'\u06CC';
    case U'\u0643':  // Arabic kaf
      return U'\u06A9';
    case U'\u200C':  // zero-width non-joiner
    case U'\u0640':  // tatweel
      return 0;
    default: break;
  }
  if (c >= U'\u064B' && c <= U'\u0652') return 0;  // short vowels, tanwin, shadda, sukun
  return c;
}

// Spaces, the no-break space and the direction marks a phone may put around a word.
bool IsBlank(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == U'\u00A0' || c == U'\u200E' || c == U'\u200F' ||
         c == U'\u202F' || c == U'\uFEFF';
}

}  // namespace

std::string FoldedForSearch(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {  // most of a number or a Latin word: no decoding
      folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++at;
      continue;
    }
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    if (const char32_t c = Folded(sequence.codePoint); c != 0) sms::AppendUtf8(folded, c);
    at += sequence.length;
  }
  return folded;
}

std::string FoldedWhole(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, start);
    if (!IsBlank(sequence.codePoint)) break;
    start += sequence.length;
  }
  // Backwards by whole sequences: find the last blank-free character's end.
  std::size_t lastEnd = start;
  for (std::size_t at = start; at < end;) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    at += sequence.length;
    if (!IsBlank(sequence.codePoint)) lastEnd = at;
  }
  return FoldedForSearch(text.substr(start, lastEnd - start));
}

}  // namespace smsdesk::sending
