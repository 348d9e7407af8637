#include "GeneralNumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sms {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kSmallestPlainExponent = -4;

// The value rounded to the significant digits: its digits without trailing zeros
// and the decimal exponent of the first one.
struct RoundedDecimal {
  std::string digits;
  int exponent = 0;
};

RoundedDecimal RoundToSignificantDigits(double magnitude) {
  // to_chars ignores the C locale, which a toolkit may set from the user's.
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::scientific, kSignificantDigits - 1);
  const std::string text(buffer.data(), written.ptr);  // d.ddddddddddddddde[+-]xx

  const auto exponentMark = text.find('e');
  RoundedDecimal rounded;
  rounded.digits = text.substr(0, 1) + text.substr(2, exponentMark - 2);
  rounded.exponent = std::stoi(text.substr(exponentMark + 1));
  rounded.digits.erase(rounded.digits.find_last_not_of('0') + 1);
  return rounded;
}

std::string Plain(const RoundedDecimal& rounded, std::string_view decimalSeparator) {
  const std::string& digits = rounded.digits;
  if (rounded.exponent < 0) {
    return "0" + std::string(decimalSeparator) + std::string(-rounded.exponent - 1, '0') + digits;
  }
  const auto integerDigits = static_cast<std::size_t>(rounded.exponent + 1);
  if (digits.size() <= integerDigits) {
    return digits + std::string(integerDigits - digits.size(), '0');
  }
  return digits.substr(0, integerDigits) + std::string(decimalSeparator) + digits.substr(integerDigits);
}

std::string Scientific(const RoundedDecimal& rounded, std::string_view decimalSeparator) {
  std::string mantissa = rounded.digits.substr(0, 1);
  if (rounded.digits.size() > 1) {
    mantissa += std::string(decimalSeparator) + rounded.digits.substr(1);
  }
  return mantissa + "E" + std::to_string(rounded.exponent);
}

}  // namespace

std::string GeneralNumberText(double value, std::string_view decimalSeparator) {
  if (value == 0.0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const RoundedDecimal rounded = RoundToSignificantDigits(std::fabs(value));
  const bool plain =
      rounded.exponent >= kSmallestPlainExponent && rounded.exponent < kSignificantDigits;
  const std::string magnitude =
      plain ? Plain(rounded, decimalSeparator) : Scientific(rounded, decimalSeparator);
  return value < 0 ? "-" + magnitude : magnitude;
}

}  // namespace sms
