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

int PartsFor(int units, int singleLimit, int perPartBeyond) {
  if (units <= singleLimit) return 1;
  return (units + perPartBeyond - 1) / perPartBeyond;
}

}  // namespace

PartCount CountParts(std::string_view utf8Text) {
  const std::vector<char32_t> codePoints = DecodeUtf8(utf8Text);

  int septets = 0;
  bool fitsGsm = true;
  for (char32_t c : codePoints) {
    if (kGsmBasic.find(c) != std::u32string_view::npos) {
      septets += 1;
    } else if (kGsmExtension.find(c) != std::u32string_view::npos) {
      septets += 2;
    } else {
      fitsGsm = false;
      break;
    }
  }
  if (fitsGsm) return {TextEncoding::Gsm7, septets, PartsFor(septets, 160, 153)};

  int codeUnits = 0;
  for (char32_t c : codePoints) codeUnits += c > 0xFFFF ? 2 : 1;
  return {TextEncoding::Ucs2, codeUnits, PartsFor(codeUnits, 70, 67)};
}

}  // namespace sandbox
