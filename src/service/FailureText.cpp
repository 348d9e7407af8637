/*
 * Turns raw values and outside text into short pieces that fit on one line of a failure detail.
 * The two unit formatters switch to a larger unit only when the value divides evenly, so no digits
 * are ever rounded away. The text cleaner walks its input one UTF-8 sequence at a time, relying on
 * a strict length check that also tells it which bytes to replace.
 */
#include "FailureText.h"

namespace sms {

std::string DurationText(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
  return std::to_string(count) + " ms";
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * kKiB;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

namespace {

// The length of the UTF-8 sequence at the start of text, or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  // These bounds apply to the second byte alone; later bytes must lie in 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string OneLine(std::string_view text, std::size_t maxBytes) {
  std::string line;
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // The dots come on top of maxBytes. With a limit of 4, "abc" followed by a two-byte character
    // gives "abc...".
    if (line.size() + (length == 0 ? 1 : length) > maxBytes) return line + "...";
    const auto first = static_cast<unsigned char>(text[0]);
    if (length == 0) {
      line += '?';
    } else if (first < 0x20 || first == 0x7F) {
      line += ' ';
    } else {
      line.append(text.substr(0, length));
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return line;
}

}  // namespace sms
