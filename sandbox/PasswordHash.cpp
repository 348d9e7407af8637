/*
 * Creates, stores and checks salted PBKDF2 password hashes. Create and Matches both go through
 * Derive, so a password matches when the same salt and iteration count give the same bytes.
 * ToString writes the scheme, iterations, salt and hash as four fields joined by colons, and Parse
 * reads them back, throwing PasswordHashFormatError on malformed input.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

namespace sandbox {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr char kHexDigits[] = "0123456789abcdef";

template <std::size_t Size>
std::string ToHex(const std::array<unsigned char, Size>& bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0xf];
  }
  return hex;
}

// Accepts both cases, though ToHex writes lower case only; -1 marks anything else.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

template <std::size_t Size>
std::array<unsigned char, Size> FromHex(std::string_view hex, std::string_view what) {
  const auto refuse = [&] {
    throw PasswordHashFormatError(std::string(what) + " is not " + std::to_string(Size) + " bytes of hex");
  };
  // The exact length is checked first, so the loop below cannot index past the end of the text.
  if (hex.size() != 2 * Size) refuse();
  std::array<unsigned char, Size> bytes{};
  for (std::size_t i = 0; i < Size; ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) refuse();
    // "3f" gives 3 and 15, and 3 << 4 | 15 is 63.
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return bytes;
}

// Keeps empty fields, so the result has one more entry than there are colons: "a::b" gives "a", ""
// and "b". The views point into written, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view written) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const auto colon = written.find(':', start);
    // At the last field colon is npos, and substr cuts the oversized length down to what remains.
    fields.push_back(written.substr(start, colon - start));
    if (colon == std::string_view::npos) return fields;
    start = colon + 1;
  }
}

int ParseIterations(std::string_view text) {
  int iterations = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), iterations);
  // from_chars stops at the first character that is not a digit, so the end check is what refuses
  // "5000x". A number too large for int sets the error and is refused here as well.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw PasswordHashFormatError("iterations not a number: " + std::string(text));
  }
  if (iterations < PasswordHash::kMinIterations) {
    throw PasswordHashFormatError("iterations below " + std::to_string(PasswordHash::kMinIterations) + ": " +
                                  std::string(text));
  }
  return iterations;
}

}  // namespace

PasswordHash::PasswordHash(int iterations, const Salt& salt, const Hash& hash)
    : iterations_(iterations), salt_(salt), hash_(hash) {}

namespace {

template <std::size_t Size>
std::array<unsigned char, Size> RandomBytes() {
  std::array<unsigned char, Size> bytes{};
  // Any result but 1 means the bytes may not be random, so this throws rather than go on with the
  // zeros.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a password salt");
  }
  return bytes;
}

}  // namespace

PasswordHash PasswordHash::Create(std::string_view password, int iterations) {
  // A fresh salt each time, so the same password gives a different line on every call.
  const Salt salt = RandomBytes<kSaltBytes>();
  return PasswordHash(iterations, salt, Derive(password, salt, iterations));
}

PasswordHash PasswordHash::Unmatchable(int iterations) {
  // The hash is random rather than derived, so no password is known to produce it, yet checking it
  // costs as much as a real hash with these iterations.
  return PasswordHash(iterations, RandomBytes<kSaltBytes>(), RandomBytes<kHashBytes>());
}

PasswordHash PasswordHash::Parse(std::string_view written) {
  const std::vector<std::string_view> fields = SplitFields(written);
  if (fields.size() != 4) {
    throw PasswordHashFormatError("expected " + std::string(kScheme) + ":ITERATIONS:SALT_HEX:HASH_HEX");
  }
  if (fields[0] != kScheme) {
    throw PasswordHashFormatError("unknown scheme " + std::string(fields[0]) + ", expected " + std::string(kScheme));
  }
  // C++ does not fix the order of these arguments, so when several fields are bad, any one of them
  // may be the one reported.
  return PasswordHash(ParseIterations(fields[1]), FromHex<kSaltBytes>(fields[2], "salt"),
                      FromHex<kHashBytes>(fields[3], "hash"));
}

std::string PasswordHash::ToString() const {
  return std::string(kScheme) + ":" + std::to_string(iterations_) + ":" + ToHex(salt_) + ":" + ToHex(hash_);
}

bool PasswordHash::Matches(std::string_view password) const {
  const Hash candidate = Derive(password, salt_, iterations_);
  // Constant time, so the time to answer does not tell how much of a guess was right.
  return CRYPTO_memcmp(candidate.data(), hash_.data(), hash_.size()) == 0;
}

PasswordHash::Hash PasswordHash::Derive(std::string_view password, const Salt& salt, int iterations) {
  Hash hash{};
  // The length is passed explicitly, so the password needs no terminator and may contain zero
  // bytes.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                        hash.data()) != 1) {
    throw std::runtime_error("cannot hash a password with PBKDF2-HMAC-SHA256");
  }
  return hash;
}

}  // namespace sandbox
