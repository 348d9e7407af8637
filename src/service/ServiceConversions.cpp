#include "ServiceConversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

#include "AsciiText.h"

namespace sms {
namespace {

// substr clips to the text's length, so a text shorter than the prefix compares unequal instead of
// reading past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Only the space character goes; a tab or line break stays and makes ParseFloat refuse the text.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Up to eight hex digits; the bits are those of a 32-bit integer, as the service writes them.
std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
  // Eight digits fill 32 bits exactly, so the conversion can't overflow. Leading zeros count too:
  // "000000001" is refused.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops quietly at the first character that isn't a hex digit; comparing the end
  // refuses "12G4" instead of reading it as 0x12.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Decimal digits whose value is at most `largest`.
std::optional<std::uint64_t> ParseDecimalDigits(std::string_view digits, std::uint64_t largest) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    const auto digit = std::uint64_t(c - '0');
    if (value > (largest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The integer rule's forms, decimal ones from -mostNegative to mostPositive; a hex form is
// 32 bits whatever the range.
std::optional<std::int64_t> ReadInteger(std::string_view text, std::uint64_t mostPositive,
                                        std::uint64_t mostNegative) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // "0x", "0X", "$", "x" or "X" leads hex digits; anything else is read as decimal.
  std::size_t hexPrefix = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) hexPrefix = 2;
  else if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) hexPrefix = 1;
  if (hexPrefix != 0) {
    auto bits = ParseHexDigits(text.substr(hexPrefix));
    if (!bits) return std::nullopt;
    return negative ? static_cast<std::int32_t>(0u - *bits) : static_cast<std::int32_t>(*bits);
  }
  auto magnitude = ParseDecimalDigits(text, negative ? mostNegative : mostPositive);
  if (!magnitude) return std::nullopt;
  // Unsigned negation, so that the magnitude of the least value converts back exactly.
  return negative ? static_cast<std::int64_t>(0u - *magnitude) : static_cast<std::int64_t>(*magnitude);
}

// Reads a run of exactly `width` digits at `position`.
std::optional<int> FixedDigits(std::string_view text, std::size_t position, std::size_t width) {
  // Must come before substr, which would shorten the run without notice or throw when the position
  // lies past the end.
  if (position + width > text.size()) return std::nullopt;
  int value = 0;
  for (char c : text.substr(position, width)) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "Z", "+hh:mm", "-hh:mm" or nothing, as minutes east of UTC.
std::optional<std::chrono::minutes> ParseZone(std::string_view zone) {
  if (zone.empty() || zone == "Z") return std::chrono::minutes{0};
  // The size test comes first, so the indexes after it are valid. "+0530" and "+5:30" are both
  // refused.
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  auto hours = FixedDigits(zone, 1, 2);
  auto minutes = FixedDigits(zone, 4, 2);
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  // The sign applies to hours and minutes together: "-05:30" is 330 minutes, then -330.
  std::chrono::minutes offset{*hours * 60 + *minutes};
  return zone[0] == '-' ? -offset : offset;
}

std::optional<std::chrono::sys_days> ParseDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  auto year = FixedDigits(date, 0, 4);
  auto month = FixedDigits(date, 5, 2);
  auto day = FixedDigits(date, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year{*year},
                                  std::chrono::month{unsigned(*month)},
                                  std::chrono::day{unsigned(*day)}};
  // Digits alone would let 2023-02-30 through, and the conversion to sys_days would roll it over
  // to 2 March.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

// "hh:mm:ss", an ignored fraction, then the zone; the result is the time of day less the offset.
std::optional<std::chrono::seconds> ParseTimeInUtc(std::string_view time) {
  if (time.size() < 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
  auto hours = FixedDigits(time, 0, 2);
  auto minutes = FixedDigits(time, 3, 2);
  auto seconds = FixedDigits(time, 6, 2);
  // 24:00:00 and a leap second such as 23:59:60 are both refused.
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) {
    return std::nullopt;
  }
  std::string_view rest = time.substr(8);
  if (StartsWith(rest, ".")) {
    std::size_t fractionEnd = 1;
    while (fractionEnd < rest.size() && IsAsciiDigit(rest[fractionEnd])) ++fractionEnd;
    if (fractionEnd == 1) return std::nullopt;
    rest.remove_prefix(fractionEnd);
  }
  auto offset = ParseZone(rest);
  if (!offset) return std::nullopt;
  // The result can fall outside the day: "01:30:00+02:00" gives -30 minutes, the evening before.
  // The caller adds it to the date, which moves the day as needed.
  return std::chrono::hours{*hours} + std::chrono::minutes{*minutes} +
         std::chrono::seconds{*seconds} - *offset;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  constexpr auto kMost = std::uint64_t(std::numeric_limits<std::int32_t>::max());
  const std::optional<std::int64_t> value = ReadInteger(text, kMost, kMost + 1);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> ParseWideInteger(std::string_view text) {
  constexpr auto kMost = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  return ReadInteger(text, kMost, kMost);
}

std::int32_t ParseIntegerOr(std::string_view text, std::int32_t fallback) {
  return ParseInteger(text).value_or(fallback);
}

std::optional<double> ParseFloat(std::string_view text) {
  text = TrimSpaces(text);
  // One sign at most; from_chars takes a "-" but no "+", so the sign is read here.
  const bool negative = StartsWith(text, "-");
  if (negative || StartsWith(text, "+")) text.remove_prefix(1);
  // from_chars would also read "inf", "nan" and hex forms, which no reply carries.
  auto isNumberChar = [](char c) {
    return IsAsciiDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  // The empty test guards front(). The digit test refuses a lone ".", and the first-character test
  // refuses a second sign, as in "--1".
  if (text.empty() || !(IsAsciiDigit(text.front()) || text.front() == '.') ||
      std::none_of(text.begin(), text.end(), IsAsciiDigit) ||
      !std::all_of(text.begin(), text.end(), isNumberChar)) {
    return std::nullopt;
  }
  double value = 0.0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The end test catches text made of allowed characters in a wrong order: "1.2.3" stops after
  // 1.2. A value out of range, such as "1e999", sets the error.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// The words must match without surrounding spaces, while numbers go through ParseFloat, which
// trims: " true" is refused but " 1 " is true.
std::optional<bool> ParseBoolean(std::string_view text) {
  if (EqualsIgnoringAsciiCase(text, "true")) return true;
  if (EqualsIgnoringAsciiCase(text, "false")) return false;
  if (auto number = ParseFloat(text)) return *number != 0.0;
  return std::nullopt;
}

// glibc reads the zone once and keeps it; tzset reads it again.
MachineZone::MachineZone() : offset_(0) {
  ::tzset();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  offset_ = std::chrono::seconds{local.tm_gmtoff};
}

std::chrono::seconds MachineZone::OffsetNow() const { return offset_; }

std::optional<LocalDateTime> ParseXsDateTime(std::string_view text) {
  // Builds a MachineZone, and so reads the zone again, on each call; pass one zone to the other
  // overload when converting many values.
  return ParseXsDateTime(text, MachineZone{});
}

std::optional<LocalDateTime> ParseXsDateTime(std::string_view text, const MachineZone& zone) {
  if (text.empty()) return std::nullopt;
  // With no 'T' the whole text is the date and the time stays at midnight UTC, which the machine's
  // offset then shifts like any other time.
  std::size_t split = text.find('T');
  auto date = ParseDate(text.substr(0, split));
  if (!date) return std::nullopt;
  std::chrono::seconds timeInUtc{0};
  if (split != std::string_view::npos) {
    auto time = ParseTimeInUtc(text.substr(split + 1));
    if (!time) return std::nullopt;
    timeInUtc = *time;
  }
  // "2024-03-01T00:30:00+01:00" has a time of -30 minutes, so this gives 23:30 on 29 February.
  std::chrono::sys_seconds utc = *date + timeInUtc;
  return LocalDateTime{std::chrono::milliseconds{
      (utc + zone.OffsetNow()).time_since_epoch()}};
}

LocalDateTime FromServiceClock(LocalDateTime serviceTime) {
  return serviceTime - kServiceClockOffset;
}

}  // namespace sms
