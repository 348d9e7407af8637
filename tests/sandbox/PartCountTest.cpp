/*
 * Runs one table of texts through two independent part counters, the service's CountParts and the
 * client's sms::CountMessageParts, so that the two cannot drift apart unnoticed. Each row of the
 * table becomes a test of its own in both parameterised tests, which compare encoding, units and
 * parts with the row. A row added to the table is therefore checked on both sides.
 */
#include "PartCount.h"

#include <gtest/gtest.h>

#include "MessageParts.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace sandbox {
namespace {

// The count is of pieces, not bytes or units: 80 times "{" makes 160 septets. Zero or a negative
// count gives an empty text.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Rows are filled by position, and units and parts are both int, so swapping them would still
// compile.
struct PartCase {
  // Becomes the test name's suffix, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  std::string text;
  TextEncoding encoding;
  // Septets for Gsm7, UTF-16 code units for Ucs2; never UTF-8 bytes.
  int units;
  int parts;
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const PartCase& row, std::ostream* out) { *out << row.name; }

class PartCountTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartCountTest, CountsUnitsAndParts) {
  const PartCase& row = GetParam();
  const PartCount count = CountParts(row.text);
  EXPECT_EQ(count.encoding, row.encoding);
  EXPECT_EQ(count.units, row.units);
  EXPECT_EQ(count.parts, row.parts);
}

// The client counts the same rows alike, but for the empty text: one part to the service,
// nothing to send to the window and smsdesk-cli.
TEST_P(PartCountTest, TheClientCountsTheSameRowsAlike) {
  const PartCase& row = GetParam();
  const sms::MessageParts client = sms::CountMessageParts(row.text);
  // Every encoding other than Gsm7 is expected as Ucs2, so a third one would need its own branch
  // here.
  EXPECT_EQ(client.encoding, row.encoding == TextEncoding::Gsm7 ? sms::MessageEncoding::Gsm7
                                                                 : sms::MessageEncoding::Ucs2);
  EXPECT_EQ(client.units, static_cast<std::size_t>(row.units));
  EXPECT_EQ(client.parts, row.text.empty() ? 0u : static_cast<std::size_t>(row.parts));
}

// Two bytes in UTF-8 but one UTF-16 unit, so a counter that measured bytes would fail these rows.
const std::string kPersianLetter = "س";

// A lone part holds 160 septets or 70 units, but each part of a split text only 153 or 67: 306 = 2
// × 153 fits two, 307 needs three. In the surrogate row the first part stops at 66 units, the
// second takes the pair and 65 letters, and the last letter needs a third, though 134 = 2 × 67.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, PartCountTest,
    ::testing::Values(
        PartCase{"EmptyTextTakesOnePart", "", TextEncoding::Gsm7, 0, 1},
        PartCase{"Gsm160FitsOnePart", Repeat("a", 160), TextEncoding::Gsm7, 160, 1},
        PartCase{"Gsm161NeedsTwoParts", Repeat("a", 161), TextEncoding::Gsm7, 161, 2},
        PartCase{"Gsm306FitsTwoParts", Repeat("a", 306), TextEncoding::Gsm7, 306, 2},
        PartCase{"Gsm307NeedsThreeParts", Repeat("a", 307), TextEncoding::Gsm7, 307, 3},
        PartCase{"Persian70FitsOnePart", Repeat(kPersianLetter, 70), TextEncoding::Ucs2, 70, 1},
        PartCase{"Persian71NeedsTwoParts", Repeat(kPersianLetter, 71), TextEncoding::Ucs2, 71, 2},
        PartCase{"Persian134FitsTwoParts", Repeat(kPersianLetter, 134), TextEncoding::Ucs2, 134, 2},
        PartCase{"Persian135NeedsThreeParts", Repeat(kPersianLetter, 135), TextEncoding::Ucs2, 135, 3},
        PartCase{"ExtensionCharactersTakeTwoSeptets", Repeat("{", 80), TextEncoding::Gsm7, 160, 1},
        PartCase{"OneExtensionCharacterTipsOverOnePart", Repeat("a", 159) + "€", TextEncoding::Gsm7, 161, 2},
        PartCase{"ALetterOutsideTheGsmAlphabetMakesUcs2", "Ça coûte", TextEncoding::Ucs2, 8, 1},
        PartCase{"GsmAccentsAndLineBreaks", "éàü Ñ\r\n@£$", TextEncoding::Gsm7, 10, 1},
        PartCase{"OnePersianLetterMakesTheWholeTextUcs2", Repeat("a", 160) + kPersianLetter, TextEncoding::Ucs2,
                 161, 3},
        PartCase{"CharactersBeyondTheBasicPlaneTakeTwoUnits", Repeat("😀", 35), TextEncoding::Ucs2, 70, 1},
        PartCase{"ThirtySixEmojiNeedTwoParts", Repeat("😀", 36), TextEncoding::Ucs2, 72, 2},
        // 152 + 2 + 152 septets fit two parts of 153 only if the escape pair were split.
        PartCase{"AnEscapePairIsNeverSplitAcrossParts", Repeat("a", 152) + "{" + Repeat("a", 152),
                 TextEncoding::Gsm7, 306, 3},
        PartCase{"ASurrogatePairIsNeverSplitAcrossParts", Repeat(kPersianLetter, 66) + "😀" + Repeat(kPersianLetter, 66),
                 TextEncoding::Ucs2, 134, 3}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sandbox
