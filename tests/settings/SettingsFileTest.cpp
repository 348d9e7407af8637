// How a settings file's lines are read.
#include <gtest/gtest.h>

#include "RunSettings.h"
#include "SettingsFile.h"

namespace {

using smsdesk::ParseSettingsFile;

TEST(SettingsFile, ReadsKeysAndValuesSkippingCommentsAndBlankLines) {
  // The text opens with a UTF-8 byte order mark; unless it is skipped, the first line would not
  // begin with "#" and would be refused for lacking "=".
  const auto entries = ParseSettingsFile(
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "  ; another comment\n"
      "endpoint   =  http://host/SendService.svc?a=b  \r\n"
      "user=demo\n"
      "ca-file =",
      "smsdesk.conf");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "endpoint");
  EXPECT_EQ(entries[0].value, "http://host/SendService.svc?a=b") << "only the first = splits";
  // Skipped lines count too: two comments and a blank line come before this one.
  EXPECT_EQ(entries[0].line, 4);
  EXPECT_EQ(entries[1].key, "user");
  EXPECT_EQ(entries[1].value, "demo");
  EXPECT_EQ(entries[2].key, "ca-file");
  EXPECT_EQ(entries[2].value, "");
  EXPECT_EQ(entries[2].line, 6);
}

// An empty value is allowed, an empty key is not.
TEST(SettingsFile, RefusesALineWithoutAKey) {
  EXPECT_THROW(ParseSettingsFile("user = a\n= value\n", "f"), smsdesk::SettingsError);
  EXPECT_THROW(ParseSettingsFile("[section]\n", "f"), smsdesk::SettingsError);
}

}  // namespace
