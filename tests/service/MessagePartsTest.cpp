// How many characters, which encoding and how many parts a message text takes.
#include "MessageParts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sms {
namespace {

// Joins whole copies of the piece, so zero times gives an empty string. The count is of pieces and
// not of bytes: Repeat(kEmoji, 35) is 35 characters but 140 bytes of UTF-8.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Two bytes in UTF-8 but one UTF-16 code unit, and outside the GSM alphabet, so a single one moves
// the whole text to UCS-2.
const std::string kPersianLetter = "س";
const std::string kEmoji = "😀";  // outside the basic plane: two UTF-16 code units

// The expected braces are filled by position: characters, encoding, units, parts. PrintTo makes a
// failing case show its name instead of a dump of its bytes.
struct PartsCase {
  const char* name;
  std::string text;
  MessageParts expected;
  friend void PrintTo(const PartsCase& c, std::ostream* out) { *out << c.name; }
};

class MessagePartCounting : public ::testing::TestWithParam<PartsCase> {};

TEST_P(MessagePartCounting, GivesCharactersEncodingUnitsAndParts) {
  const MessageParts counted = CountMessageParts(GetParam().text);
  const MessageParts& expected = GetParam().expected;
  EXPECT_EQ(counted.characters, expected.characters);
  EXPECT_EQ(counted.encoding, expected.encoding);
  EXPECT_EQ(counted.units, expected.units);
  EXPECT_EQ(counted.parts, expected.parts);
}

constexpr MessageEncoding kGsm = MessageEncoding::Gsm7;
constexpr MessageEncoding kUcs2 = MessageEncoding::Ucs2;

// A lone part holds 160 septets, but a part of a longer text holds 153, so 306 letters fill two
// parts and 307 need three. An extension character takes two septets that must stay in one part.
// With 152 letters, a brace and 152 letters, the first part stops at 152, the second takes the
// pair and 151 letters, and the last letter needs a third. Dividing the 306 units by 153 would
// give two.
INSTANTIATE_TEST_SUITE_P(
    Gsm, MessagePartCounting,
    ::testing::Values(
        PartsCase{"Empty", "", {0, kGsm, 0, 0}},
        PartsCase{"OneLetter", "a", {1, kGsm, 1, 1}},
        PartsCase{"Full160", Repeat("a", 160), {160, kGsm, 160, 1}},
        PartsCase{"Over161", Repeat("a", 161), {161, kGsm, 161, 2}},
        PartsCase{"TwoFull306", Repeat("a", 306), {306, kGsm, 306, 2}},
        PartsCase{"Over307", Repeat("a", 307), {307, kGsm, 307, 3}},
        PartsCase{"WholeDefaultAlphabet",
                  "@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                  "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà",
                  {127, kGsm, 127, 1}},
        PartsCase{"ExtensionCharactersCountTwo", "^{}\\[~]|€\f", {10, kGsm, 20, 1}},
        PartsCase{"ExtensionFillsTheSinglePart", Repeat("a", 158) + "€", {159, kGsm, 160, 1}},
        PartsCase{"ExtensionCrossesTheSinglePart", Repeat("a", 159) + "€", {160, kGsm, 161, 2}},
        // 152 septets, then an escape pair that would straddle the end of the first part.
        PartsCase{"ExtensionCrossesAPartBoundary", Repeat("a", 152) + "{" + Repeat("a", 152),
                  {305, kGsm, 306, 3}},
        PartsCase{"ExtensionEndsAPartExactly", Repeat("a", 151) + "{" + Repeat("a", 153),
                  {305, kGsm, 306, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone part holds 70 code units here and a part of a longer text 67, so 160 units need three
// parts. A surrogate pair stays whole: after 66 letters the emoji moves to the second part with 65
// letters, and the last letter opens a third. A malformed byte counts as one character and one
// unit, so the two bytes of the overlong form count as two.
INSTANTIATE_TEST_SUITE_P(
    Ucs2, MessagePartCounting,
    ::testing::Values(
        PartsCase{"OnePersianLetterTurnsAllToUcs2", Repeat("a", 159) + kPersianLetter,
                  {160, kUcs2, 160, 3}},
        PartsCase{"Full70", Repeat(kPersianLetter, 70), {70, kUcs2, 70, 1}},
        PartsCase{"Over71", Repeat(kPersianLetter, 71), {71, kUcs2, 71, 2}},
        PartsCase{"TwoFull134", Repeat(kPersianLetter, 134), {134, kUcs2, 134, 2}},
        PartsCase{"Over135", Repeat(kPersianLetter, 135), {135, kUcs2, 135, 3}},
        PartsCase{"ExtensionCountsOnceInUcs2", Repeat(kPersianLetter, 69) + "€", {70, kUcs2, 70, 1}},
        PartsCase{"EmojiCountsTwoUnits", kEmoji, {1, kUcs2, 2, 1}},
        PartsCase{"EmojiFillTheSinglePart", Repeat(kEmoji, 35), {35, kUcs2, 70, 1}},
        PartsCase{"EmojiCrossTheSinglePart", Repeat(kEmoji, 36), {36, kUcs2, 72, 2}},
        // 66 code units, then a surrogate pair that would straddle the end of the first part.
        PartsCase{"EmojiCrossesAPartBoundary",
                  Repeat(kPersianLetter, 66) + kEmoji + Repeat(kPersianLetter, 66),
                  {133, kUcs2, 134, 3}},
        PartsCase{"NoBreakSpaceIsNotGsm", "a\u00A0b", {3, kUcs2, 3, 1}},
        PartsCase{"TabIsNotGsm", "a\tb", {3, kUcs2, 3, 1}},
        PartsCase{"AccentOutsideTheAlphabet", "á", {1, kUcs2, 1, 1}},
        PartsCase{"MalformedByteIsOneCharacter", "a\xFF", {2, kUcs2, 2, 1}},
        PartsCase{"OverlongFormIsMalformed", "\xC0\xAF", {2, kUcs2, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sms
