// Recipient numbers read from pasted text, and the check of one number.
#include "RecipientList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace sms {
namespace {

// The number is handed to the check exactly as written, with no normalising first.
struct CheckCase {
  const char* name;
  std::string number;
  RecipientProblem expected;
  friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

class RecipientCheck : public ::testing::TestWithParam<CheckCase> {};

// The number is added to the failure text because the case name alone does not show which digits
// were checked.
TEST_P(RecipientCheck, SaysWhyANumberIsNotAMobileNumber) {
  EXPECT_EQ(CheckRecipient(GetParam().number), GetParam().expected) << GetParam().number;
}

// The order of the checks decides the answer when several apply. Digits come first, so an empty
// text is NotDigits and not TooShort. The prefix comes next: 30001234 has only eight digits but is
// reported for its prefix. Length comes last, with eleven digits required, so "09" passes the
// prefix and is TooShort. Persian digits and a plus sign are refused here, because reading them is
// the work of normalising.
INSTANTIATE_TEST_SUITE_P(
    Table, RecipientCheck,
    ::testing::Values(CheckCase{"Mobile", "09121234567", RecipientProblem::None},
                      CheckCase{"Empty", "", RecipientProblem::NotDigits},
                      CheckCase{"Letters", "0912abc4567", RecipientProblem::NotDigits},
                      CheckCase{"SpacesAround", " 09121234567", RecipientProblem::NotDigits},
                      CheckCase{"PersianDigitsUnread", "۰۹۱۲۱۲۳۴۵۶۷", RecipientProblem::NotDigits},
                      CheckCase{"PlusCountryCode", "+989121234567", RecipientProblem::NotDigits},
                      CheckCase{"Landline", "02112345678", RecipientProblem::NotMobilePrefix},
                      CheckCase{"SenderLine", "30001234", RecipientProblem::NotMobilePrefix},
                      CheckCase{"TenDigits", "0912123456", RecipientProblem::TooShort},
                      CheckCase{"JustThePrefix", "09", RecipientProblem::TooShort},
                      CheckCase{"TwelveDigits", "091212345678", RecipientProblem::TooLong}),
    [](const auto& info) { return std::string(info.param.name); });

// The existing entries are list rows as a user may have left them, not yet normalised. Duplicates
// counts the pasted numbers that were left out because they were already known.
struct PasteCase {
  const char* name;
  std::string text;
  std::vector<std::string> existing;
  std::vector<RecipientRow> added;
  std::size_t duplicates;
  friend void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }
};

class PastedText : public ::testing::TestWithParam<PasteCase> {};

// Comparing the whole vectors checks the order of the rows and the problem stored with each
// number, not just which numbers were found.
TEST_P(PastedText, GivesOneCheckedRowPerNewNumber) {
  const PastedRecipients pasted = ReadPastedRecipients(GetParam().text, GetParam().existing);
  EXPECT_EQ(pasted.added, GetParam().added);
  EXPECT_EQ(pasted.duplicates, GetParam().duplicates);
}

// The two valid numbers in the national form that the other spellings below are expected to turn
// into.
const RecipientRow kFirst{"09121234567", RecipientProblem::None};
const RecipientRow kSecond{"09351234567", RecipientProblem::None};

// Runs of separators count as one break, so the empty piece between a carriage return and a line
// feed, or between a tab and a line feed, makes no row. In the no-break space case the escape
// takes exactly four hex digits, so the 0 right after it belongs to the second number.
INSTANTIATE_TEST_SUITE_P(
    Separators, PastedText,
    ::testing::Values(
        PasteCase{"Empty", "", {}, {}, 0},
        PasteCase{"OnlySeparators", " \t\r\n,;،؛\u00A0", {}, {}, 0},
        PasteCase{"OneNumber", "09121234567", {}, {kFirst}, 0},
        PasteCase{"WindowsLines", "09121234567\r\n09351234567\r\n", {}, {kFirst, kSecond}, 0},
        PasteCase{"OldMacLines", "09121234567\r09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"Commas", "09121234567,09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"ArabicComma", "09121234567،09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"Semicolons", "09121234567;09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"ArabicSemicolon", "09121234567؛09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"Tabs", "09121234567\t09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"Spaces", "09121234567 09351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"NoBreakSpace", "09121234567\u00A009351234567", {}, {kFirst, kSecond}, 0},
        PasteCase{"EmptyPiecesDropped", ",, 09121234567 ;\n\n; 09351234567 ,", {},
                  {kFirst, kSecond}, 0},
        PasteCase{"SpreadsheetColumn", "09121234567\t\n09351234567\t\n", {}, {kFirst, kSecond}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits are converted first, then a leading +98, 0098 or 98 becomes 0, but only if the result is
// a valid mobile number. 98912123456 would become 0912123456, one digit short, so it stays as
// typed and is reported for its prefix. Rows kept with their plus sign are NotDigits, whatever
// follows the sign.
INSTANTIATE_TEST_SUITE_P(
    Digits, PastedText,
    ::testing::Values(
        PasteCase{"PersianDigits", "۰۹۱۲۱۲۳۴۵۶۷", {}, {kFirst}, 0},
        PasteCase{"ArabicIndicDigits", "٠٩١٢١٢٣٤٥٦٧", {}, {kFirst}, 0},
        PasteCase{"MixedDigits", "09۱۲١٢34567", {}, {kFirst}, 0},
        PasteCase{"PlusCountryCode", "+989121234567", {}, {kFirst}, 0},
        PasteCase{"DoubleZeroCountryCode", "00989121234567", {}, {kFirst}, 0},
        PasteCase{"BareCountryCode", "989121234567", {}, {kFirst}, 0},
        PasteCase{"PersianDigitsAfterThePlus", "+۹۸۹۱۲۱۲۳۴۵۶۷", {}, {kFirst}, 0},
        PasteCase{"CountryCodeBeforeALandlineKept", "+982112345678", {},
                  {{"+982112345678", RecipientProblem::NotDigits}}, 0},
        PasteCase{"CountryCodeBeforeTooFewDigitsKept", "98912123456", {},
                  {{"98912123456", RecipientProblem::NotMobilePrefix}}, 0},
        PasteCase{"CountryCodeBeforeTooManyDigitsKept", "+9891212345678", {},
                  {{"+9891212345678", RecipientProblem::NotDigits}}, 0},
        PasteCase{"OtherCountryKept", "+447700900123", {},
                  {{"+447700900123", RecipientProblem::NotDigits}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers are compared after normalising, so three spellings of one number give one row and two
// duplicates. Rows already in the list are split and normalised in the same way: a row holding two
// numbers makes either of them a duplicate. A number with a problem is still added, carrying its
// reason, so nothing pasted is dropped silently.
INSTANTIATE_TEST_SUITE_P(
    Rows, PastedText,
    ::testing::Values(
        PasteCase{"WrongLookingRowsStillAdded", "0912 abc 02112345678 091212345678", {},
                  {{"0912", RecipientProblem::TooShort},
                   {"abc", RecipientProblem::NotDigits},
                   {"02112345678", RecipientProblem::NotMobilePrefix},
                   {"091212345678", RecipientProblem::TooLong}},
                  0},
        PasteCase{"RepeatInTheText", "09121234567\n+989121234567\n۰۹۱۲۱۲۳۴۵۶۷", {}, {kFirst}, 2},
        PasteCase{"AlreadyInTheList", "09121234567\n09351234567", {"09121234567"}, {kSecond}, 1},
        PasteCase{"ListRowReadTheSameWay", "09121234567", {" +989121234567 "}, {}, 1},
        PasteCase{"ListRowOfSeveralNumbers", "09351234567", {"09121234567, 09351234567"}, {}, 1},
        PasteCase{"OrderOfTheTextKept", "09351234567 09121234567", {}, {kSecond, kFirst}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

const RecipientRow kGrouped{"09121234575", RecipientProblem::None};

INSTANTIATE_TEST_SUITE_P(
    Groups, PastedText,
    ::testing::Values(
        PasteCase{"Spaces", "0912 123 4575", {}, {kGrouped}, 0},
        PasteCase{"CountryCodeAndSpaces", "+98 912 123 4575", {}, {kGrouped}, 0},
        PasteCase{"DoubleZeroAndSpaces", "0098 912 123 4575", {}, {kGrouped}, 0},
        PasteCase{"Dashes", "0912-123-4575", {}, {kGrouped}, 0},
        PasteCase{"Dots", "0912.123.4575", {}, {kGrouped}, 0},
        PasteCase{"Parentheses", "(0912) 1234575", {}, {kGrouped}, 0},
        PasteCase{"EnDashAndSpaces", "0912 – 123 – 4575", {}, {kGrouped}, 0},
        PasteCase{"NoBreakSpaces", "0912 123 4575", {}, {kGrouped}, 0},
        PasteCase{"PersianDigitsInGroups", "۰۹۱۲ ۱۲۳ ۴۵۷۵", {}, {kGrouped}, 0},
        PasteCase{"LeadingZeroLost", "9121234575", {}, {kGrouped}, 0},
        PasteCase{"LeadingZeroLostInGroups", "912 123 4575", {}, {kGrouped}, 0},
        PasteCase{"CountryCodeBeforeTenDigitsThatLookComplete", "98 91212345 75", {},
                  {{"09121234575", RecipientProblem::None}}, 0},
        PasteCase{"RunOfCompleteNumbersStaysSeveral", "09121234567 09351234567 9121234575",
                  {}, {kFirst, kSecond, kGrouped}, 0},
        PasteCase{"GroupedNumbersOneAfterAnother", "0912 123 4567 0935 123 4567 +98 912 123 4575",
                  {}, {kFirst, kSecond, kGrouped}, 0},
        PasteCase{"CompleteThenGrouped", "09121234567 0935 123 4567", {}, {kFirst, kSecond}, 0},
        PasteCase{"GroupsNeverJoinAcrossLines", "0912 123\n4575", {},
                  {{"0912", RecipientProblem::TooShort},
                   {"123", RecipientProblem::NotMobilePrefix},
                   {"4575", RecipientProblem::NotMobilePrefix}},
                  0},
        PasteCase{"GroupsThatMakeNoNumberStayAsTyped", "0912 123 456", {},
                  {{"0912", RecipientProblem::TooShort},
                   {"123", RecipientProblem::NotMobilePrefix},
                   {"456", RecipientProblem::NotMobilePrefix}},
                  0},
        PasteCase{"LettersNeverJoin", "0912 123 45a7", {},
                  {{"0912", RecipientProblem::TooShort},
                   {"123", RecipientProblem::NotMobilePrefix},
                   {"45a7", RecipientProblem::NotDigits}},
                  0},
        PasteCase{"PlusInsideARunNeverJoins", "0912 +123 4575", {},
                  {{"0912", RecipientProblem::TooShort},
                   {"+123", RecipientProblem::NotDigits},
                   {"4575", RecipientProblem::NotMobilePrefix}},
                  0},
        PasteCase{"DashedLandlineKeptAsTyped", "021-1234-5678", {},
                  {{"021-1234-5678", RecipientProblem::NotDigits}}, 0},
        PasteCase{"RemainderAfterAGroupedNumber", "0912 123 4575 88", {},
                  {kGrouped, {"88", RecipientProblem::NotMobilePrefix}}, 0},
        PasteCase{"GroupedRepeatIsADuplicate", "09121234575\n0912-123-4575", {}, {kGrouped}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct OneNumberCase {
  const char* name;
  std::string text;
  std::string expected;
  friend void PrintTo(const OneNumberCase& c, std::ostream* out) { *out << c.name; }
};

class OneNumber : public ::testing::TestWithParam<OneNumberCase> {};

TEST_P(OneNumber, IsReadWithoutSplittingIt) {
  EXPECT_EQ(NormaliseRecipient(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneNumber,
    ::testing::Values(OneNumberCase{"PersianDigitsAndCountryCode", "+۹۸۹۱۲۱۲۳۴۵۶۷", "09121234567"},
                      OneNumberCase{"Groups", "+98 (912) 123-4567", "09121234567"},
                      OneNumberCase{"LeadingZeroLost", "9121234567", "09121234567"},
                      OneNumberCase{"GroupsThatMakeNoNumberKept", "0912 123", "0912 123"},
                      OneNumberCase{"TwoNumbersKeptAsTyped", "09121234567 09351234567",
                                    "09121234567 09351234567"},
                      OneNumberCase{"Landline", "021 1234 5678", "021 1234 5678"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sms
