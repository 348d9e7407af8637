/*
 * Turns the bytes of a UTF-16 file into UTF-8; the byte order mark decides both whether the bytes
 * are taken as UTF-16 and how each pair is joined.
 */
#include "Utf16Text.h"

#include "Utf8Text.h"

namespace sms {

namespace {

constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

}  // namespace

std::optional<std::string> Utf16FileText(std::string_view bytes) {
  const bool bigEndian = bytes.starts_with(kBigEndianMark);
  if (!bigEndian && !bytes.starts_with(kLittleEndianMark)) return std::nullopt;
  bytes.remove_prefix(2);
  if (bytes.size() % 2 != 0) throw Utf16Error("is UTF-16 text cut short: an odd number of bytes");
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t c = unit(at);
    // The size is even here, so when at + 2 is inside the text its second byte is too.
    if (c >= 0xD800 && c <= 0xDBFF && at + 2 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      // For the units D83D DE00, 0x3D shifted by 10 is 0xF400, and 0x10000 + 0xF400 + 0x200 gives
      // U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Counted from the file's first byte, its byte order mark included.
      throw Utf16Error("is UTF-16 text with a broken character at byte " + std::to_string(at + 3));
    }
    AppendUtf8(text, c);
  }
  return text;
}

}  // namespace sms
