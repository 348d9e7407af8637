/*
 * Checks PasswordHash in its written form, scheme:iterations:salt:hash, from reading and matching
 * to writing. A hash computed by another implementation anchors the derivation, and round trips
 * show that a created hash survives being written and parsed. A table of malformed texts checks
 * that each error message names the wrong part. The last test covers the hash that no password is
 * meant to match.
 */
#include "PasswordHash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace sandbox {
namespace {

// "demo-pass" with the salt 00 01 .. 0f and 10000 iterations, computed by Python's
// hashlib.pbkdf2_hmac, a PBKDF2 written apart from the one under test.
constexpr char kKnownHash[] =
    "pbkdf2-sha256:10000:000102030405060708090a0b0c0d0e0f:"
    "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016";

TEST(PasswordHash, MatchesAHashComputedElsewhere) {
  const PasswordHash known = PasswordHash::Parse(kKnownHash);
  EXPECT_TRUE(known.Matches("demo-pass"));
  // One changed letter case, one trailing space and the empty string must all fail, so the
  // password is compared without trimming or case folding.
  EXPECT_FALSE(known.Matches("demo-pasS"));
  EXPECT_FALSE(known.Matches("demo-pass "));
  EXPECT_FALSE(known.Matches(""));
  EXPECT_EQ(known.ToString(), kKnownHash);
}

TEST(PasswordHash, ReadsUpperCaseHexAndWritesLowerCase) {
  std::string upper = kKnownHash;
  // Starts after the scheme name, which stays in lower case; digits and colons pass through
  // toupper unchanged. The cast to unsigned char is needed because toupper is undefined for
  // negative values other than EOF.
  for (std::size_t i = std::string("pbkdf2-sha256:").size(); i < upper.size(); ++i) {
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  }
  const PasswordHash known = PasswordHash::Parse(upper);
  EXPECT_TRUE(known.Matches("demo-pass"));
  EXPECT_EQ(known.ToString(), kKnownHash);
}

TEST(PasswordHash, CreatedHashMatchesOnlyItsPasswordAndSurvivesBeingWritten) {
  const std::string password = "کلمه عبور with spaces";
  const PasswordHash created = PasswordHash::Create(password);
  // Matching is done on the reread hash, so a salt or hash damaged by ToString or Parse would show
  // here.
  const PasswordHash reread = PasswordHash::Parse(created.ToString());
  EXPECT_TRUE(reread.Matches(password));
  // The refused text is the beginning of the real password, so a comparison that stopped early
  // would be caught.
  EXPECT_FALSE(reread.Matches("کلمه عبور"));
  EXPECT_EQ(created.ToString().rfind("pbkdf2-sha256:10000:", 0), 0u) << created.ToString();
}

// A fixed or missing salt would give equal passwords equal hashes.
TEST(PasswordHash, SaltsEveryHashAfresh) {
  EXPECT_NE(PasswordHash::Create("same").ToString(), PasswordHash::Create("same").ToString());
}

// The count is read from each hash, so raising the default later leaves older hashes valid.
TEST(PasswordHash, ChecksWithTheIterationsWrittenInTheHash) {
  std::string oneMore = kKnownHash;
  // The first "10000" in the text is the iteration field. Salt and hash stay as they were, so
  // deriving with 10001 rounds gives another result; code that ignored the field and used 10000
  // would still match and fail the test.
  oneMore.replace(oneMore.find("10000"), 5, "10001");
  EXPECT_FALSE(PasswordHash::Parse(oneMore).Matches("demo-pass"));
}

// expectedMessagePart needs to be only a piece of the message, so the wording around it can change
// without breaking the row.
struct BadHash {
  const char* name;
  const char* written;
  const char* expectedMessagePart;
};

void PrintTo(const BadHash& row, std::ostream* out) { *out << row.name; }

class PasswordHashRefuses : public ::testing::TestWithParam<BadHash> {};

TEST_P(PasswordHashRefuses, SayingWhichPartIsWrong) {
  try {
    PasswordHash::Parse(GetParam().written);
    // Reached only when Parse does not throw. An exception of another type passes the catch below
    // and is reported by GoogleTest as a failure.
    FAIL() << "accepted";
  } catch (const PasswordHashFormatError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().expectedMessagePart), std::string::npos) << error.what();
  }
}

// Apart from the empty text, each row is the known hash with one part changed, so the message can
// be tied to that part. Some sit right at a limit: 999 iterations against a minimum of 1000, and
// 63 hex digits where 32 bytes need 64. 99999999999 is all digits but does not fit a 32-bit int,
// so it is reported as not a number.
INSTANTIATE_TEST_SUITE_P(
    Faults, PasswordHashRefuses,
    ::testing::Values(
        BadHash{"Empty", "", "expected pbkdf2-sha256:ITERATIONS:SALT_HEX:HASH_HEX"},
        BadHash{"MissingHash", "pbkdf2-sha256:10000:000102030405060708090a0b0c0d0e0f", "expected pbkdf2-sha256"},
        BadHash{"ExtraField",
                "pbkdf2-sha256:10000:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016:00",
                "expected pbkdf2-sha256"},
        BadHash{"OtherScheme",
                "pbkdf2-sha1:10000:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "unknown scheme pbkdf2-sha1"},
        BadHash{"IterationsNotANumber",
                "pbkdf2-sha256:10k:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "iterations not a number: 10k"},
        BadHash{"IterationsBeyondAnInt",
                "pbkdf2-sha256:99999999999:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "iterations not a number"},
        BadHash{"TooFewIterations",
                "pbkdf2-sha256:999:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "iterations below 1000: 999"},
        BadHash{"ShortSalt",
                "pbkdf2-sha256:10000:0001020304050607:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "salt is not 16 bytes of hex"},
        BadHash{"SaltNotHex",
                "pbkdf2-sha256:10000:000102030405060708090a0b0c0d0e0g:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd830016",
                "salt is not 16 bytes of hex"},
        BadHash{"HashOneDigitShort",
                "pbkdf2-sha256:10000:000102030405060708090a0b0c0d0e0f:"
                "0c9138d4a4b142579ea4a7ee68d0b9b01d2e878cdb3da9d2885f66f6dd83001",
                "hash is not 32 bytes of hex"}),
    [](const ::testing::TestParamInfo<BadHash>& info) { return std::string(info.param.name); });

TEST(PasswordHash, UnmatchableCostsItsCountAndMatchesNothing) {
  const PasswordHash standIn = PasswordHash::Unmatchable(2000);
  EXPECT_EQ(standIn.Iterations(), 2000);
  EXPECT_FALSE(standIn.Matches(""));
  EXPECT_FALSE(standIn.Matches("demo-pass"));
  EXPECT_NE(standIn.ToString(), PasswordHash::Unmatchable(2000).ToString()) << "random salt and hash each time";
}

}  // namespace
}  // namespace sandbox
