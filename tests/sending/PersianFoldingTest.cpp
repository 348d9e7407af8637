// The one folding of Persian text, and an opt-out keyword as the whole of a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InboxDesk.h"
#include "PersianFolding.h"

namespace {

using namespace smsdesk::sending;

struct FoldCase {
  const char* name;
  std::string written;
  std::string folded;
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, FoldsAsTyped) { EXPECT_EQ(FoldedForSearch(GetParam().written), GetParam().folded); }

// The non-joiner is removed rather than turned into a space, so its two halves join, while the
// real space stays. A byte that is not UTF-8 becomes U+FFFD and folding goes on, as the lower-case
// b after it shows. That literal is added in two pieces because B would be read as part of \xFF.
INSTANTIATE_TEST_SUITE_P(
    Persian, Folding,
    ::testing::Values(FoldCase{"ArabicYehAndKaf", "كتاب علي", "کتاب علی"},
                      FoldCase{"AlefMaksura", "موسى", "موسی"},
                      FoldCase{"NonJoinerAndTatweel", "می\u200Cشود ســلام", "میشود سلام"},
                      FoldCase{"ShortVowels", "مُحَمَّد", "محمد"},
                      FoldCase{"PersianAndArabicDigits", "۰۹۱۲ ٣٤٥", "0912 345"},
                      FoldCase{"LatinCase", "STOP Now", "stop now"},
                      FoldCase{"BrokenUtf8KeepsGoing", std::string("a\xFF") + "B", "a\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Persian and the ASCII eleven fold to the same text, so either one matches both ways of
// typing it.
const std::vector<std::string> kKeywords{"لغو", "انصراف", "۱۱", "11", "stop"};

struct KeywordCase {
  const char* name;
  std::string text;
  bool optsOut;
};

class Keyword : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keyword, WholeTextDecides) { EXPECT_EQ(IsOptOutKeyword(GetParam().text, kKeywords), GetParam().optsOut); }

// The text must equal a keyword once marks and spaces around it are gone: "111" contains "11" and
// still does not count.
INSTANTIATE_TEST_SUITE_P(
    Replies, Keyword,
    ::testing::Values(KeywordCase{"Plain", "لغو", true},
                      KeywordCase{"SpacesAndMarksAround", " \u200Fلغو\u00A0\n", true},
                      KeywordCase{"TatweelInside", "لـغـو", true},
                      KeywordCase{"ArabicDigits", "١١", true},
                      KeywordCase{"AsciiDigitsForPersianKeyword", "11", true},
                      KeywordCase{"UpperCase", "STOP", true},
                      KeywordCase{"PartOfASentence", "لغو کنید", false},
                      KeywordCase{"OtherNumber", "111", false},
                      KeywordCase{"Blank", "  ", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Keywords, NoneTurnsItOff) { EXPECT_FALSE(IsOptOutKeyword("لغو", {})); }

// Here the keyword has the Arabic letter and the reply the Persian one, so the keywords must be
// folded too, not just the text.
TEST(Keywords, KeywordWrittenWithArabicLettersMatchesPersianReply) {
  EXPECT_TRUE(IsOptOutKeyword("کنسل", {"كنسل"}));
}

}  // namespace
