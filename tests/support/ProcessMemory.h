// Looking for a secret in this process's own memory, every readable region of it, as a
// debugger or a core dump would see it: to check that nothing kept a copy after a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <smsdesk/SecretText.h>

namespace test_support {

// A secret made at run time and kept only masked (each byte XOR a constant), so that the
// search never finds the test's own copy of what it looks for.
class MaskedSecret {
 public:
  // Letters and digits, `size` of them, different on every run.
  static MaskedSecret Random(std::size_t size);

  // The secret itself, for the code under test; wiped when it ends.
  sms::SecretText Unmasked() const;

  // The address of every copy of the secret in memory this process can read.
  std::vector<std::uintptr_t> FindInMemory() const;

 private:
  explicit MaskedSecret(std::vector<unsigned char> masked) : masked_(std::move(masked)) {}
  std::vector<unsigned char> masked_;
};

// The mapping (a line of /proc/self/maps) that holds an address, for a failure message.
std::string MappingOf(std::uintptr_t address);

}  // namespace test_support
