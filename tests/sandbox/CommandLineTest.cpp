#include "CommandLine.h"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

TEST(ParseCommandLine, ReadsEveryOption) {
  const SandboxOptions options = ParseCommandLine({"--listen", "127.0.0.2:0", "--accounts", "a.txt", "--time-scale",
                                                   "60", "--timeout", "0.25", "--maintenance"});
  EXPECT_EQ(options.host, "127.0.0.2");
  EXPECT_EQ(options.port, 0);
  EXPECT_EQ(options.accountsFile, "a.txt");
  EXPECT_EQ(options.timeScale, 60);
  EXPECT_EQ(options.idleTimeout, std::chrono::milliseconds(250));
  EXPECT_TRUE(options.maintenance);
}

TEST(ParseCommandLine, DefaultsToTheProgramsBuiltInEndpoint) {
  const SandboxOptions options = ParseCommandLine({"--accounts", "a.txt"});
  EXPECT_EQ(options.host, "127.0.0.1");
  EXPECT_EQ(options.port, 8731);
  EXPECT_EQ(options.timeScale, 1);
  EXPECT_FALSE(options.maintenance);
}

TEST(ParseCommandLine, HelpNeedsNoAccounts) { EXPECT_TRUE(ParseCommandLine({"--help"}).help); }

TEST(ParseCommandLine, HashingAPasswordNeedsNoAccounts) {
  EXPECT_TRUE(ParseCommandLine({"--hash-password"}).hashPassword);
  EXPECT_FALSE(ParseCommandLine({"--accounts", "a.txt"}).hashPassword);
}

class ParseCommandLineRefuses : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParseCommandLineRefuses, WithAUsageError) { EXPECT_THROW(ParseCommandLine(GetParam()), UsageError); }

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineRefuses,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--accounts"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "8731"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "127.0.0.1:70000"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "127.0.0.1:"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "0"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "fast"},
                      std::vector<std::string>{"--accounts", "a", "--timeout", "-1"},
                      std::vector<std::string>{"--accounts", "a", "--verbose"}));

}  // namespace
}  // namespace sandbox
