/*
 * Formats a double by first rounding it to decimal digits and an exponent, then laying those out
 * in plain or scientific form. The sign is set aside at the start and put back at the end, so the
 * helpers see only positive, finite values.
 */
#include "GeneralNumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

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
  // to_chars ignores the C locale, which the toolkit sets from the user's.
  std::array<char, 32> buffer{};
  // The precision counts digits after the point, hence one less than the significant digits. The
  // longest result, with a three-digit exponent, takes 21 characters and fits the buffer.
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::scientific, kSignificantDigits - 1);
  const std::string text(buffer.data(), written.ptr);  // d.ddddddddddddddde[+-]xx

  const auto exponentMark = text.find('e');
  RoundedDecimal rounded;
  // Skips the point at index 1: "1.25000000000000e+01" leaves "125" once the zeros are erased,
  // with exponent 1.
  rounded.digits = text.substr(0, 1) + text.substr(2, exponentMark - 2);
  rounded.exponent = std::stoi(text.substr(exponentMark + 1));
  rounded.digits.erase(rounded.digits.find_last_not_of('0') + 1);
  return rounded;
}

QString Plain(const RoundedDecimal& rounded, const QString& decimalSeparator) {
  const auto digits = QString::fromStdString(rounded.digits);
  // The exponent fixes the zeros after the separator: 0.00123 has digits "123" and exponent -3, so
  // two zeros precede them.
  if (rounded.exponent < 0) {
    return QLatin1Char('0') + decimalSeparator +
           QString(-rounded.exponent - 1, QLatin1Char('0')) + digits;
  }
  const int integerDigits = rounded.exponent + 1;
  // Zeros lost in rounding are put back: 1500 has digits "15" and exponent 3, so it needs four
  // integer digits and gains two zeros.
  if (digits.size() <= integerDigits) {
    return digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
  }
  return digits.left(integerDigits) + decimalSeparator + digits.mid(integerDigits);
}

QString Scientific(const RoundedDecimal& rounded, const QString& decimalSeparator) {
  const auto digits = QString::fromStdString(rounded.digits);
  QString mantissa = digits.left(1);
  if (digits.size() > 1) {
    mantissa += decimalSeparator + digits.mid(1);
  }
  return mantissa + QLatin1Char('E') + QString::number(rounded.exponent);
}

}  // namespace

QString FormatGeneral(double value, const QLocale& locale) {
  // Zero must leave here, as erasing its trailing zeros would leave no digits. Negative zero also
  // compares equal and prints without a sign.
  if (value == 0.0) {
    return QStringLiteral("0");
  }
  if (!std::isfinite(value)) {
    return QString::number(value);  // "inf" or "nan"
  }
  // The form is chosen after rounding: 999999999999999.9 rounds up to exponent 15 and so prints as
  // 1E15.
  const RoundedDecimal rounded = RoundToSignificantDigits(std::fabs(value));
  const QString decimalSeparator = locale.decimalPoint();
  const bool plain =
      rounded.exponent >= kSmallestPlainExponent && rounded.exponent < kSignificantDigits;
  const QString magnitude =
      plain ? Plain(rounded, decimalSeparator) : Scientific(rounded, decimalSeparator);
  return value < 0 ? QLatin1Char('-') + magnitude : magnitude;
}
