// How read texts become numbers, flags and local times.
#include "ServiceConversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <locale>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::LocalTime;
using testing::ScopedTimeZone;
using testing::Show;

// One row of a conversion table, shared by the integer, float and boolean rules. An empty expected
// value stands for refusal, so a text read as 0 or false cannot be mistaken for one that was
// refused.
template <typename T>
struct ConversionCase {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  // GoogleTest finds this friend through the argument's type and shows the row by its name;
  // without it the row would be dumped as raw bytes.
  friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
  std::string text;
  std::optional<T> expected;  // nullopt: the text is refused
};

template <typename T>
std::string CaseName(const ::testing::TestParamInfo<ConversionCase<T>>& info) {
  return info.param.name;
}

using IntegerCase = ConversionCase<std::int32_t>;
class IntegerRule : public ::testing::TestWithParam<IntegerCase> {};

// Two optionals are equal when both are empty or both hold equal numbers, so this one check covers
// acceptance, value and refusal.
TEST_P(IntegerRule, ReadsOrRefuses) {
  EXPECT_EQ(ParseInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Decimal texts must fit a signed 32-bit integer, while hex texts give a bit pattern: $FFFFFFFF is
// 4294967295, less 2^32 that is -1, and 0x80000000 gives the smallest value though 2147483648 in
// decimal is refused. The hex limit counts digits, not size, so $000000001 with its nine digits is
// refused although it is only 1. Leading spaces pass, trailing ones do not. The smallest value is
// written -2147483647 - 1 because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerRule,
    ::testing::Values(
        IntegerCase{"Zero", "0", 0}, IntegerCase{"Plain", "42", 42},
        IntegerCase{"LeadingZeros", "0042", 42}, IntegerCase{"LeadingSpaces", "   42", 42},
        IntegerCase{"Plus", "+42", 42}, IntegerCase{"Minus", "-42", -42},
        IntegerCase{"SpacesThenSign", "  -7", -7},
        IntegerCase{"Largest", "2147483647", 2147483647},
        IntegerCase{"Smallest", "-2147483648", -2147483647 - 1},
        IntegerCase{"AboveRange", "2147483648", std::nullopt},
        IntegerCase{"BelowRange", "-2147483649", std::nullopt},
        IntegerCase{"FarAboveRange", "99999999999999999999", std::nullopt},
        IntegerCase{"Dollar", "$FF", 255}, IntegerCase{"LowerX", "x1a", 26},
        IntegerCase{"UpperX", "X1A", 26}, IntegerCase{"ZeroLowerX", "0x7FFFFFFF", 2147483647},
        IntegerCase{"ZeroUpperX", "0X10", 16}, IntegerCase{"SpacesThenHex", "  $10", 16},
        IntegerCase{"EightHexDigitsWrap", "$FFFFFFFF", -1},
        IntegerCase{"EightHexDigitsSmallest", "0x80000000", -2147483647 - 1},
        IntegerCase{"NineHexDigits", "$100000000", std::nullopt},
        IntegerCase{"NineHexDigitsOfASmallValue", "$000000001", std::nullopt},
        IntegerCase{"NineHexDigitsAfterZeroX", "0x0000000FF", std::nullopt},
        IntegerCase{"HexPrefixAlone", "0x", std::nullopt},
        IntegerCase{"DollarAlone", "$", std::nullopt},
        IntegerCase{"NotHexDigit", "$FG", std::nullopt},
        IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"SpacesOnly", "   ", std::nullopt},
        IntegerCase{"TrailingSpace", "12 ", std::nullopt},
        IntegerCase{"InnerSpace", "1 2", std::nullopt},
        IntegerCase{"SignAlone", "-", std::nullopt},
        IntegerCase{"TwoSigns", "+-1", std::nullopt},
        IntegerCase{"Fraction", "2.0", std::nullopt},
        IntegerCase{"Exponent", "1e3", std::nullopt},
        IntegerCase{"Letters", "abc", std::nullopt},
        IntegerCase{"TrailingLetters", "12a", std::nullopt},
        IntegerCase{"ArabicIndicDigits", "١٢", std::nullopt}),
    CaseName<std::int32_t>);

using WideIntegerCase = ConversionCase<std::int64_t>;
class WideIntegerRule : public ::testing::TestWithParam<WideIntegerCase> {};

// The integer rule's forms over 64 bits, for values that must be told as written.
TEST_P(WideIntegerRule, ReadsOrRefuses) {
  EXPECT_EQ(ParseWideInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, WideIntegerRule,
    ::testing::Values(WideIntegerCase{"Plain", " +42", 42},
                      WideIntegerCase{"PastThirtyTwoBits", "99999999999", 99999999999},
                      WideIntegerCase{"LeastOfThirtyTwoBits", "-2147483648", -2147483648LL},
                      WideIntegerCase{"Largest", "9223372036854775807", 9223372036854775807LL},
                      WideIntegerCase{"LeastButOne", "-9223372036854775807", -9223372036854775807LL},
                      // The least value is kept for "no value"; nothing reads as it.
                      WideIntegerCase{"Least", "-9223372036854775808", std::nullopt},
                      WideIntegerCase{"AboveRange", "9223372036854775808", std::nullopt},
                      WideIntegerCase{"TwentyDigits", "98765432109876543210", std::nullopt},
                      WideIntegerCase{"HexIsThirtyTwoBits", "$FFFFFFFF", -1},
                      WideIntegerCase{"TrailingSpace", "12 ", std::nullopt},
                      WideIntegerCase{"Letters", "x", std::nullopt}),
    CaseName<std::int64_t>);

// Each default differs from the number in the text, so the result tells which path was taken: "
// -5" with default -8 must give -5, while "12 " falls back to -1 because of its trailing space.
TEST(IntegerRuleWithDefault, GivesTheDefaultOnlyForARefusedText) {
  EXPECT_EQ(ParseIntegerOr("987", -1), 987);
  EXPECT_EQ(ParseIntegerOr(" -5", -8), -5);
  EXPECT_EQ(ParseIntegerOr("x", -8), -8);
  EXPECT_EQ(ParseIntegerOr("", -1), -1);
  EXPECT_EQ(ParseIntegerOr("12 ", -1), -1);
}

using FloatCase = ConversionCase<double>;
class FloatRule : public ::testing::TestWithParam<FloatCase> {};

// The doubles are compared exactly, without a tolerance: the text must give the same double as the
// compiler's literal.
TEST_P(FloatRule, ReadsOrRefuses) {
  EXPECT_EQ(ParseFloat(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Unlike integers, floats may have spaces on both sides: " -2.5E+1 " is -2.5 times 10, so -25. At
// most one sign may stand directly before the number, which rules out "+-5" and "- 5". Forms that
// C's strtod would take, such as "inf", "nan" and "0x1p3", are refused, and so is a comma, whether
// as decimal or grouping mark.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatRule,
    ::testing::Values(
        FloatCase{"Integral", "1234", 1234.0}, FloatCase{"Fraction", "1234.5", 1234.5},
        FloatCase{"Negative", "-1.5", -1.5}, FloatCase{"Plus", "+3", 3.0},
        FloatCase{"MinusOne", "-1", -1.0},
        FloatCase{"ExponentAsTheServiceWritesIt", "1E+15", 1e15},
        FloatCase{"NegativeExponent", "1.5E-7", 1.5e-7}, FloatCase{"LowerE", "2e3", 2000.0},
        FloatCase{"SpacesAround", "  12.5  ", 12.5}, FloatCase{"Small", "0.0001", 0.0001},
        FloatCase{"Comma", "12,5", std::nullopt},
        FloatCase{"Grouping", "1,234.5", std::nullopt},
        FloatCase{"Empty", "", std::nullopt}, FloatCase{"SpacesOnly", "  ", std::nullopt},
        FloatCase{"Letters", "abc", std::nullopt},
        FloatCase{"TrailingLetters", "1.5x", std::nullopt},
        FloatCase{"Infinity", "inf", std::nullopt}, FloatCase{"NotANumber", "nan", std::nullopt},
        FloatCase{"HexFloat", "0x1p3", std::nullopt},
        FloatCase{"PlusMinus", "+-5", std::nullopt}, FloatCase{"MinusPlus", "-+5", std::nullopt},
        FloatCase{"PlusPlus", "++5", std::nullopt}, FloatCase{"MinusMinus", "--5", std::nullopt},
        FloatCase{"SignThenSpace", "- 5", std::nullopt},
        FloatCase{"SignAlone", "-", std::nullopt},
        FloatCase{"SpacesThenMinus", " -2.5E+1 ", -25.0},
        FloatCase{"LeadingPoint", "-.5", -0.5}),
    CaseName<double>);

// Changes only the decimal mark; the locale built around this facet keeps the classic rules for
// everything else.
struct CommaDecimalPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Call this while the foreign locale is in force. The last check matters as much as the first two:
// "12,5" must stay refused even where a comma is the user's decimal mark.
void ExpectFullStopReadings() {
  EXPECT_EQ(ParseFloat("1234.5"), 1234.5);
  EXPECT_EQ(ParseFloat("1.5E-7"), 1.5e-7);
  EXPECT_EQ(ParseFloat("12,5"), std::nullopt);
}

// A user whose decimal separator is "," must still read the service's numbers.
TEST(FloatRule, ReadsAFullStopWhateverTheGlobalCppLocale) {
  // The new locale owns the facet and deletes it with its last reference, so there is no delete
  // here. std::locale::global returns the locale it replaces, which is kept for the restore.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  ExpectFullStopReadings();
  // The global locale belongs to the whole process, so tests that run later would inherit the
  // comma. A failed EXPECT does not leave the function, so this line is still reached.
  std::locale::global(previous);
}

TEST(FloatRule, ReadsAFullStopWhateverTheCLocale) {
  // Copied into a string because later setlocale calls may overwrite the text that the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  bool commaLocale = false;
  // Which locales exist depends on the machine, so several names are tried. The decimal mark is
  // checked too, since a locale that can be set need not use a comma.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "fa_IR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',') {
      commaLocale = true;
      break;
    }
  }
  // The loop may have set a locale without a comma on its way, so the old one is put back before
  // the skip, which returns from the test.
  if (!commaLocale) {
    std::setlocale(LC_ALL, previous.c_str());
    GTEST_SKIP() << "no C locale with a decimal comma is installed";
  }
  ExpectFullStopReadings();
  std::setlocale(LC_ALL, previous.c_str());
}

using BooleanCase = ConversionCase<bool>;
class BooleanRule : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanRule, ReadsOrRefuses) {
  EXPECT_EQ(ParseBoolean(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The words count only in full, in any letter case, so "t" and "truee" are refused. Other texts
// follow the integer signs: "-1" and "42" are true because they are not zero, "-0" is false, and
// "+-1" is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BooleanRule,
    ::testing::Values(BooleanCase{"True", "true", true}, BooleanCase{"TrueUpper", "TRUE", true},
                      BooleanCase{"TrueMixed", "True", true}, BooleanCase{"False", "false", false},
                      BooleanCase{"FalseMixed", "FaLsE", false}, BooleanCase{"Zero", "0", false},
                      BooleanCase{"One", "1", true}, BooleanCase{"MinusOne", "-1", true},
                      BooleanCase{"OtherNumber", "42", true},
                      BooleanCase{"Empty", "", std::nullopt},
                      BooleanCase{"Yes", "yes", std::nullopt},
                      BooleanCase{"Initial", "t", std::nullopt},
                      BooleanCase{"Longer", "truee", std::nullopt},
                      BooleanCase{"PlusOne", "+1", true}, BooleanCase{"MinusZero", "-0", false},
                      BooleanCase{"PlusMinusOne", "+-1", std::nullopt},
                      BooleanCase{"MinusPlusOne", "-+1", std::nullopt},
                      BooleanCase{"PlusPlusOne", "++1", std::nullopt},
                      BooleanCase{"MinusMinusOne", "--1", std::nullopt}),
    CaseName<bool>);

// Fixed offsets, so no time-zone database is needed.
constexpr char kUtc[] = "UTC0";
// A POSIX TZ offset is what must be added to local time to reach UTC, so a zone ahead of UTC has a
// minus sign. The angle brackets let the zone's name contain a sign and digits.
constexpr char kTehranStandard[] = "<+0430>-4:30";  // 4 h 30 min ahead of UTC

struct DateTimeCase {
  const char* name;
  friend void PrintTo(const DateTimeCase& c, std::ostream* out) { *out << c.name; }
  const char* timeZone;
  std::string text;
  std::optional<LocalDateTime> expected;
};

class XsDateTimeRule : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(XsDateTimeRule, GivesLocalTime) {
  // Must come before the conversion, which depends on the zone in force; the old zone returns when
  // the test body ends.
  const ScopedTimeZone zone(GetParam().timeZone);
  // Both sides go through Show, so a refusal compares as the word "refused" and a failure prints
  // readable times.
  EXPECT_EQ(Show(ParseXsDateTime(GetParam().text)), Show(GetParam().expected)) << GetParam().text;
}

// A text without a zone is taken as UTC, not as local time: ahead of UTC, 11:34:22 becomes
// 16:04:22, just as with "Z". A stated zone is first removed, 11:34:22+04:30 being 07:04:22 UTC,
// and the machine's offset is then added. The date moves along: 01:00 at +02:00 on 1 January 2016
// is 23:00 on 31 December 2015. Fractions are dropped, not rounded into the result.
INSTANTIATE_TEST_SUITE_P(
    Table, XsDateTimeRule,
    ::testing::Values(
        DateTimeCase{"NoZoneAtUtc", kUtc, "2016-05-30T11:34:22", LocalTime(2016, 5, 30, 11, 34, 22)},
        DateTimeCase{"FractionIgnored", kUtc, "2016-05-30T11:34:22.123",
                     LocalTime(2016, 5, 30, 11, 34, 22)},
        DateTimeCase{"ZuluAtUtc", kUtc, "2016-05-30T11:34:22Z", LocalTime(2016, 5, 30, 11, 34, 22)},
        DateTimeCase{"PositiveZoneAtUtc", kUtc, "2016-05-30T11:34:22+04:30",
                     LocalTime(2016, 5, 30, 7, 4, 22)},
        DateTimeCase{"NegativeZoneAtUtc", kUtc, "2016-05-30T11:34:22-01:00",
                     LocalTime(2016, 5, 30, 12, 34, 22)},
        DateTimeCase{"FractionAndZone", kUtc, "2016-05-30T11:34:22.5+03:30",
                     LocalTime(2016, 5, 30, 8, 4, 22)},
        DateTimeCase{"ZoneCrossesMidnight", kUtc, "2016-01-01T01:00:00+02:00",
                     LocalTime(2015, 12, 31, 23, 0, 0)},
        DateTimeCase{"NoZoneAheadOfUtc", kTehranStandard, "2016-05-30T11:34:22",
                     LocalTime(2016, 5, 30, 16, 4, 22)},
        DateTimeCase{"ZuluAheadOfUtc", kTehranStandard, "2016-05-30T11:34:22Z",
                     LocalTime(2016, 5, 30, 16, 4, 22)},
        DateTimeCase{"SameZoneAsTheMachine", kTehranStandard, "2016-05-30T11:34:22+04:30",
                     LocalTime(2016, 5, 30, 11, 34, 22)},
        DateTimeCase{"Empty", kUtc, "", std::nullopt},
        DateTimeCase{"Letters", kUtc, "yesterday", std::nullopt},
        DateTimeCase{"MonthOutOfRange", kUtc, "2016-13-30T11:34:22", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The offset comes from the moment of conversion: a winter date and a summer date are
// shifted alike, whatever daylight saving time said on those dates.
TEST(XsDateTimeRule, UsesTheOffsetInForceNowForEveryDate) {
  // This zone is 5 hours behind UTC in winter and 4 hours in summer, changing on the second Sunday
  // of March and the first Sunday of November.
  const ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r need not read TZ again by itself; the ScopedTimeZone above has already called
  // tzset. The ASSERT stops the test here, as the offset below would mean nothing after a failure.
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  // Seconds east of UTC, so -18000 in winter and -14400 in summer. In a winter run both noon
  // stamps below must therefore become 07:00, the July one included.
  const std::chrono::seconds offsetNow{local.tm_gmtoff};

  EXPECT_EQ(Show(ParseXsDateTime("2016-01-15T12:00:00Z")),
            Show(LocalTime(2016, 1, 15, 12, 0, 0) + offsetNow));
  EXPECT_EQ(Show(ParseXsDateTime("2016-07-15T12:00:00Z")),
            Show(LocalTime(2016, 7, 15, 12, 0, 0) + offsetNow));
}

// Each conversion reads the zone anew: TZ changes here without anyone calling tzset.
TEST(XsDateTimeRule, ReadsTheZoneAgainForEachConversion) {
  const ScopedTimeZone zone(kUtc);
  const std::string stamp = "2016-05-30T11:34:22Z";
  EXPECT_EQ(Show(ParseXsDateTime(stamp)), Show(LocalTime(2016, 5, 30, 11, 34, 22)));
  {
    // Sets the variable alone. A ScopedTimeZone here would call tzset itself and hide a conversion
    // that relies on the zone read earlier.
    const testing::ScopedEnvironmentVariable tehran("TZ", kTehranStandard);
    EXPECT_EQ(Show(ParseXsDateTime(stamp)), Show(LocalTime(2016, 5, 30, 16, 4, 22)));
  }
  // The inner object has put TZ back to UTC, again without tzset, so the first reading must
  // return.
  EXPECT_EQ(Show(ParseXsDateTime(stamp)), Show(LocalTime(2016, 5, 30, 11, 34, 22)));
}

TEST(ServiceClock, IsFourHoursThirtyMinutesAhead) {
  EXPECT_EQ(kServiceClockOffset, std::chrono::minutes(270));
  // Subtracts 4:30 and keeps the milliseconds. The second pair crosses midnight: 02:00 on the 30th
  // becomes 21:30 on the 29th.
  EXPECT_EQ(Show(FromServiceClock(LocalTime(2016, 5, 30, 11, 34, 22, 123))),
            Show(LocalTime(2016, 5, 30, 7, 4, 22, 123)));
  EXPECT_EQ(Show(FromServiceClock(LocalTime(2016, 5, 30, 2, 0, 0))),
            Show(LocalTime(2016, 5, 29, 21, 30, 0)));
}

// A message stamped 11:34:22.123 on the service's clock, read on machines in two zones.
TEST(ServiceClock, ShiftsTheReadTimeWhateverTheMachinesZone) {
  const std::string stamp = "2016-05-30T11:34:22.123";
  {
    // The stamp has no zone, so it is read as UTC and shifted to 16:04:22 here; FromServiceClock
    // then takes 4:30 off, which lands on 11:34:22 again. The .123 is already lost in the reading.
    const ScopedTimeZone zone(kTehranStandard);
    EXPECT_EQ(Show(FromServiceClock(ParseXsDateTime(stamp).value())),
              Show(LocalTime(2016, 5, 30, 11, 34, 22)));
  }
  {
    // At UTC the reading stays 11:34:22, so the same subtraction gives 07:04:22.
    const ScopedTimeZone zone(kUtc);
    EXPECT_EQ(Show(FromServiceClock(ParseXsDateTime(stamp).value())),
              Show(LocalTime(2016, 5, 30, 7, 4, 22)));
  }
}

}  // namespace
}  // namespace sms
