#include "MessageParts.h"

#include <vector>

#include "Utf8Text.h"

namespace sms {
namespace {

// The GSM 03.38 default alphabet in its table order, the escape position left out.
constexpr std::u32string_view kGsmDefaultAlphabet =
    U"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    U"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";

// Reached through the escape code: each takes two septets.
constexpr std::u32string_view kGsmExtensionTable = U"\f^{}\\[~]|€";

struct PartSizes {
  std::size_t single;    // a message that fits one part
  std::size_t multiple;  // each part of a longer message (the rest carries the joining header)
};

constexpr PartSizes kGsmParts{160, 153};
constexpr PartSizes kUcs2Parts{70, 67};

bool Contains(std::u32string_view table, char32_t character) {
  return table.find(character) != std::u32string_view::npos;
}

// Units of each character, or an empty list when one of them is outside both GSM tables.
std::vector<std::size_t> GsmUnits(const std::vector<char32_t>& text) {
  std::vector<std::size_t> units;
  units.reserve(text.size());
  for (const char32_t character : text) {
    if (Contains(kGsmDefaultAlphabet, character)) {
      units.push_back(1);
    } else if (Contains(kGsmExtensionTable, character)) {
      units.push_back(2);
    } else {
      return {};
    }
  }
  return units;
}

std::vector<std::size_t> Ucs2Units(const std::vector<char32_t>& text) {
  std::vector<std::size_t> units;
  units.reserve(text.size());
  for (const char32_t character : text) {
    units.push_back(character > 0xFFFF ? 2 : 1);
  }
  return units;
}

std::size_t PartsFor(const std::vector<std::size_t>& units, std::size_t total, PartSizes sizes) {
  if (total == 0) return 0;
  if (total <= sizes.single) return 1;
  std::size_t parts = 1;
  std::size_t filled = 0;
  for (const std::size_t width : units) {
    if (filled + width > sizes.multiple) {
      ++parts;
      filled = 0;
    }
    filled += width;
  }
  return parts;
}

std::size_t Sum(const std::vector<std::size_t>& units) {
  std::size_t total = 0;
  for (const std::size_t width : units) total += width;
  return total;
}

}  // namespace

MessageParts CountMessageParts(std::string_view utf8Text) {
  const std::vector<char32_t> text = DecodeUtf8(utf8Text);
  std::vector<std::size_t> units = GsmUnits(text);
  MessageEncoding encoding = MessageEncoding::Gsm7;
  PartSizes sizes = kGsmParts;
  if (units.size() != text.size()) {
    units = Ucs2Units(text);
    encoding = MessageEncoding::Ucs2;
    sizes = kUcs2Parts;
  }
  const std::size_t total = Sum(units);
  return {text.size(), encoding, total, PartsFor(units, total, sizes)};
}

}  // namespace sms
