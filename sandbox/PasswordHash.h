// A password kept as a salted, deliberately slow hash: PBKDF2-HMAC-SHA256, written as
// pbkdf2-sha256:ITERATIONS:SALT_HEX:HASH_HEX so that each stored hash carries its own cost.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sandbox {

// Text that is not a hash in the written form; what() says which part is wrong.
class PasswordHashFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PasswordHash {
 public:
  // Enough to slow down guessing, little enough for a sandbox that checks a password on every request.
  static constexpr int kDefaultIterations = 10000;
  // The floor RFC 8018 recommends; a lower count in a file is a typo or an unsafe hash.
  static constexpr int kMinIterations = 1000;
  static constexpr std::size_t kSaltBytes = 16;
  static constexpr std::size_t kHashBytes = 32;

  // Hashes password with a fresh random salt.
  static PasswordHash Create(std::string_view password, int iterations = kDefaultIterations);
  static PasswordHash Parse(std::string_view written);
  // A hash of random bytes that no password is known to give, made without hashing anything:
  // checking against it costs what checking against a real one of the same count costs.
  static PasswordHash Unmatchable(int iterations);

  std::string ToString() const;
  int Iterations() const { return iterations_; }
  // As slow as Create: it recomputes the hash with the stored salt and count.
  bool Matches(std::string_view password) const;

 private:
  using Salt = std::array<unsigned char, kSaltBytes>;
  using Hash = std::array<unsigned char, kHashBytes>;

  PasswordHash(int iterations, const Salt& salt, const Hash& hash);
  static Hash Derive(std::string_view password, const Salt& salt, int iterations);

  int iterations_;
  Salt salt_;
  Hash hash_;
};

}  // namespace sandbox
