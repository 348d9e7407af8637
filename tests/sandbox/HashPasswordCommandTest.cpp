/*
 * Feeds WritePasswordHashLine one input text per case, then loads the line it writes as part of an
 * accounts file and matches the password against the hash read back. The table covers line ends,
 * spaces and text beyond ASCII. A second test gives inputs that hold no password, which must
 * return false and write nothing.
 */
#include "HashPasswordCommand.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "Accounts.h"

namespace sandbox {
namespace {

struct TypedPassword {
  const char* name;
  const char* input;
  const char* password;  // what the printed line must open
};

void PrintTo(const TypedPassword& row, std::ostream* out) { *out << row.name; }

class HashPasswordCommand : public ::testing::TestWithParam<TypedPassword> {};

// What the command prints is pasted into an accounts file, so the loader must read it back.
TEST_P(HashPasswordCommand, PrintsALineTheAccountsFileAccepts) {
  std::istringstream in(GetParam().input);
  std::ostringstream out;
  ASSERT_TRUE(WritePasswordHashLine(in, out));

  const std::string printed = out.str();
  ASSERT_FALSE(printed.empty());
  // The first line feed must also be the last character. Output with no line feed fails too,
  // because npos never equals size() - 1.
  EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
  EXPECT_EQ(printed.find(GetParam().password), std::string::npos) << "the password itself is printed";

  const AccountsFile file = ParseAccounts("account a\n" + printed);
  ASSERT_EQ(file.accounts.size(), 1u);
  EXPECT_TRUE(file.accounts[0].passwordHash->Matches(GetParam().password));
  // One added character must be refused, so a hash that matched every password would not pass.
  EXPECT_FALSE(file.accounts[0].passwordHash->Matches(std::string(GetParam().password) + "x"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HashPasswordCommand,
    ::testing::Values(TypedPassword{"PipedLine", "demo-pass\n", "demo-pass"},
                      TypedPassword{"WithoutLineEnd", "demo-pass", "demo-pass"},
                      TypedPassword{"WindowsLineEnd", "demo-pass\r\n", "demo-pass"},
                      TypedPassword{"SpacesKept", " two words \n", " two words "},
                      TypedPassword{"OnlyTheFirstLine", "first\nsecond\n", "first"},
                      TypedPassword{"Persian", "رمز عبور\n", "رمز عبور"}),
    [](const ::testing::TestParamInfo<TypedPassword>& info) { return std::string(info.param.name); });

TEST(HashPasswordCommandRefuses, AnInputWithoutAPassword) {
  // An input that is empty once its line end is removed counts as no password, so "\r\n" is
  // refused like "".
  for (const char* input : {"", "\n", "\r\n"}) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_FALSE(WritePasswordHashLine(in, out)) << "input of " << std::string(input).size() << " bytes";
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace sandbox
