// Which texts are well-formed UTF-8, as the command line checks a message before sending it.
#include <gtest/gtest.h>

#include "Utf8Text.h"

namespace {

TEST(Utf8Text, TellsWellFormedTextFromBrokenBytes) {
  EXPECT_TRUE(sms::IsWellFormedUtf8(""));
  EXPECT_TRUE(sms::IsWellFormedUtf8("hello"));
  EXPECT_TRUE(sms::IsWellFormedUtf8("سلام €"));
  EXPECT_TRUE(sms::IsWellFormedUtf8("\xEF\xBF\xBD")) << "a real replacement character";
  EXPECT_TRUE(sms::IsWellFormedUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(sms::IsWellFormedUtf8("caf\xE9")) << "Latin-1";
  EXPECT_FALSE(sms::IsWellFormedUtf8("\xC0\xAF")) << "overlong";
  EXPECT_FALSE(sms::IsWellFormedUtf8("\xED\xA0\x80")) << "surrogate";
  EXPECT_FALSE(sms::IsWellFormedUtf8("\xD8")) << "cut short";
}

}  // namespace
