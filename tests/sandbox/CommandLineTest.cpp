/*
 * Checks how the sandbox's arguments become a SandboxOptions value, and which arguments are
 * refused with a UsageError. The arguments are passed without a program name, and each test parses
 * its own list, so no state is shared. Accepted values are compared field by field, including both
 * ends of the numeric ranges, while a table near the end holds the lists that must throw. A second
 * table covers ExposureWarning, which takes a host and returns a text only when the address can be
 * reached from outside the machine.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace sandbox {
namespace {

// Where the next test checks a default, the value given here differs from it, so an option that is
// read but not stored would show.
TEST(ParseCommandLine, ReadsEveryOption) {
  const SandboxOptions options =
      ParseCommandLine({"--listen", "127.0.0.2:0", "--accounts", "a.txt", "--time-scale", "60", "--timeout", "0.25",
                        "--request-timeout", "30", "--maintenance", "--tls-cert", "c.pem", "--tls-key", "k.pem",
                        "--drop-requests", "0.25", "--drop-replies", "1", "--seed", "42"});
  EXPECT_EQ(options.host, "127.0.0.2");
  EXPECT_EQ(options.port, 0);
  EXPECT_EQ(options.accountsFile, "a.txt");
  EXPECT_EQ(options.timeScale, 60);
  // Timeouts are given in seconds and may have a fraction: 0.25 becomes 250 ms.
  EXPECT_EQ(options.idleTimeout, std::chrono::milliseconds(250));
  EXPECT_EQ(options.requestTimeout, std::chrono::seconds(30));
  EXPECT_TRUE(options.maintenance);
  EXPECT_EQ(options.tlsCertificate, "c.pem");
  EXPECT_EQ(options.tlsKey, "k.pem");
  // The drop options are shares from 0 to 1. The value 1 is accepted, while 1.5 and -0.1 are in
  // the table of refusals.
  EXPECT_EQ(options.dropRequests, 0.25);
  EXPECT_EQ(options.dropReplies, 1);
  EXPECT_EQ(options.seed, 42u);
}

TEST(ParseCommandLine, DefaultsToTheProgramsBuiltInEndpoint) {
  const SandboxOptions options = ParseCommandLine({"--accounts", "a.txt"});
  EXPECT_EQ(options.host, "127.0.0.1");
  EXPECT_EQ(options.port, 8731);
  EXPECT_EQ(options.timeScale, 1);
  EXPECT_EQ(options.idleTimeout, std::chrono::seconds(10));
  EXPECT_EQ(options.requestTimeout, std::chrono::seconds(60));
  EXPECT_FALSE(options.maintenance);
  EXPECT_TRUE(options.tlsCertificate.empty());
}

// Both ends belong to the range: 0.001 to 1000000 for the scale, 0.01 to 3600 seconds for the
// timeouts. Values just outside, such as 0.0009 and 3601, are in the table of refusals.
TEST(ParseCommandLine, TakesTheEndsOfEachRange) {
  const SandboxOptions lowest = ParseCommandLine({"--accounts", "a", "--time-scale", "0.001", "--timeout", "0.01",
                                                  "--request-timeout", "0.01"});
  EXPECT_EQ(lowest.timeScale, 0.001);
  EXPECT_EQ(lowest.idleTimeout, std::chrono::milliseconds(10));
  EXPECT_EQ(lowest.requestTimeout, std::chrono::milliseconds(10));
  const SandboxOptions highest = ParseCommandLine({"--accounts", "a", "--time-scale", "1000000", "--timeout", "3600",
                                                   "--request-timeout", "3600"});
  EXPECT_EQ(highest.timeScale, 1e6);
  EXPECT_EQ(highest.idleTimeout, std::chrono::hours(1));
  EXPECT_EQ(highest.requestTimeout, std::chrono::hours(1));
}

TEST(ParseCommandLine, BracketedIpv6AddressIsTheAddress) {
  // The brackets keep the colons of the address apart from the one before the port, and they are
  // not part of the stored host.
  EXPECT_EQ(ParseCommandLine({"--accounts", "a", "--listen", "[::1]:0"}).host, "::1");
}

// The text is checked as well as the type, so the exception is caught here instead of with
// EXPECT_THROW. The bounds are printed as numbers, hence 1e+06, but the refused value is repeated
// as it was typed.
TEST(ParseCommandLine, OutOfRangeValueIsToldWithTheRange) {
  try {
    ParseCommandLine({"--accounts", "a", "--time-scale", "1e300"});
    FAIL() << "accepted";
  } catch (const UsageError& error) {
    EXPECT_STREQ(error.what(), "--time-scale must be from 0.001 to 1e+06, not 1e300");
  }
}

struct ExposureCase {
  const char* host;
  bool warned;
};

// Test names carry the host; the listing shows it instead of the row's bytes.
void PrintTo(const ExposureCase& row, std::ostream* out) { *out << row.host; }

class ExposureWarningOf : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(ExposureWarningOf, AnAddressOffLoopback) {
  const auto warning = ExposureWarning(GetParam().host);
  EXPECT_EQ(warning.has_value(), GetParam().warned);
  if (warning) {
    // The warning has to name the address it is about.
    EXPECT_NE(warning->find(GetParam().host), std::string::npos) << *warning;
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExposureWarningOf,
                         ::testing::Values(ExposureCase{"127.0.0.1", false}, ExposureCase{"127.8.9.10", false},
                                           ExposureCase{"::1", false}, ExposureCase{"0.0.0.0", true},
                                           ExposureCase{"::", true}, ExposureCase{"192.168.1.20", true},
                                           ExposureCase{"fe80::1", true}),
                         [](const ::testing::TestParamInfo<ExposureCase>& info) {
                           std::string name;
                           for (const char* c = info.param.host; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(ParseCommandLine, AClockOffsetIsMinutesEitherWay) {
  EXPECT_EQ(ParseCommandLine({"--accounts", "a"}).clockOffset, std::chrono::minutes(0));
  // A value may start with a dash, so -60 must be read as the offset and not as another option.
  EXPECT_EQ(ParseCommandLine({"--accounts", "a", "--clock-offset", "-60"}).clockOffset, std::chrono::minutes(-60));
  EXPECT_EQ(ParseCommandLine({"--accounts", "a", "--clock-offset", "270"}).clockOffset, std::chrono::minutes(270));
  // Fractions of a minute count: 0.5 is 30 seconds.
  EXPECT_EQ(ParseCommandLine({"--accounts", "a", "--clock-offset", "0.5"}).clockOffset, std::chrono::seconds(30));
}

// Every other command line needs --accounts, and an empty one is refused, so --help has to be let
// through before that check. The same goes for --hash-password below.
TEST(ParseCommandLine, HelpNeedsNoAccounts) { EXPECT_TRUE(ParseCommandLine({"--help"}).help); }

TEST(ParseCommandLine, HashingAPasswordNeedsNoAccounts) {
  EXPECT_TRUE(ParseCommandLine({"--hash-password"}).hashPassword);
  EXPECT_FALSE(ParseCommandLine({"--accounts", "a.txt"}).hashPassword);
}

class ParseCommandLineRefuses : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParseCommandLineRefuses, WithAUsageError) { EXPECT_THROW(ParseCommandLine(GetParam()), UsageError); }

// Each row breaks one rule. The listen address must be numeric and have a port of at most 65535,
// so localhost is refused. The offsets are one minute over 365 days (525600 minutes). A nan
// compares false with both bounds, so a plain "below or above" test would let it in. A certificate
// and its key must come together, and a seed has no sign.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineRefuses,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--accounts"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "8731"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "127.0.0.1:70000"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "127.0.0.1:"},
                      std::vector<std::string>{"--accounts", "a", "--listen", "localhost:8731"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "0"},
                      std::vector<std::string>{"--accounts", "a", "--clock-offset", "525601"},
                      std::vector<std::string>{"--accounts", "a", "--clock-offset", "-525601"},
                      std::vector<std::string>{"--accounts", "a", "--clock-offset", "an hour"},
                      std::vector<std::string>{"--accounts", "a", "--clock-offset", "nan"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "fast"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "1e300"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "0.0009"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "nan"},
                      std::vector<std::string>{"--accounts", "a", "--time-scale", "inf"},
                      std::vector<std::string>{"--accounts", "a", "--timeout", "-1"},
                      std::vector<std::string>{"--accounts", "a", "--timeout", "1e300"},
                      std::vector<std::string>{"--accounts", "a", "--timeout", "0.0001"},
                      std::vector<std::string>{"--accounts", "a", "--timeout", "3601"},
                      std::vector<std::string>{"--accounts", "a", "--request-timeout", "0"},
                      std::vector<std::string>{"--accounts", "a", "--request-timeout", "1e300"},
                      std::vector<std::string>{"--accounts", "a", "--tls-cert", "c.pem"},
                      std::vector<std::string>{"--accounts", "a", "--drop-replies", "1.5"},
                      std::vector<std::string>{"--accounts", "a", "--drop-requests", "-0.1"},
                      std::vector<std::string>{"--accounts", "a", "--seed", "-3"},
                      std::vector<std::string>{"--accounts", "a", "--tls-key", "k.pem"},
                      std::vector<std::string>{"--accounts", "a", "--verbose"}));

}  // namespace
}  // namespace sandbox
