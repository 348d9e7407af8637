#include "PartCount.h"

#include <vector>

namespace sandbox {
namespace {

// The GSM 03.38 default alphabet as Unicode code points (the escape position left out).
constexpr std::u32string_view kGsmBasic =
    U"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    U"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";

// Reached through the escape code, so each costs two septets.
constexpr std::u32string_view kGsmExtension = U"\f^{}\\[~]|€";

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; a malformed sequence becomes one replacement character.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> codePoints;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      codePoints.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    bool wellFormed = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = wellFormed && (next >> 6) == 0x2;
      value = (value << 6) | (next & 0x3F);
    }
    codePoints.push_back(wellFormed ? value : kReplacement);
    i += wellFormed ? length : 1;
  }
  return codePoints;
}

// Fills parts one character at a time, so a two-unit character (an escaped GSM character,
// a surrogate pair) that does not fit in a part starts the next one, as handsets expect.
int PartsFor(const std::vector<int>& widths, int units, int singleLimit, int perPart) {
  if (units <= singleLimit) return 1;
  int parts = 1;
  int used = 0;
  for (int width : widths) {
    if (used + width > perPart) {
      ++parts;
      used = 0;
    }
    used += width;
  }
  return parts;
}

}  // namespace

PartCount CountParts(std::string_view utf8Text) {
  const std::vector<char32_t> codePoints = DecodeUtf8(utf8Text);

  std::vector<int> septets;
  septets.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    if (kGsmBasic.find(c) != std::u32string_view::npos) {
      septets.push_back(1);
    } else if (kGsmExtension.find(c) != std::u32string_view::npos) {
      septets.push_back(2);
    } else {
      break;
    }
  }
  if (septets.size() == codePoints.size()) {
    int total = 0;
    for (int width : septets) total += width;
    return {TextEncoding::Gsm7, total, PartsFor(septets, total, 160, 153)};
  }

  std::vector<int> codeUnits;
  codeUnits.reserve(codePoints.size());
  int total = 0;
  for (char32_t c : codePoints) {
    codeUnits.push_back(c > 0xFFFF ? 2 : 1);
    total += codeUnits.back();
  }
  return {TextEncoding::Ucs2, total, PartsFor(codeUnits, total, 70, 67)};
}

}  // namespace sandbox
