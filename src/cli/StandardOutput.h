// smsdesk-cli's standard output: a stream over descriptor 1 that keeps the reason of a
// failed write (a full disk, a reader that went away, a closed descriptor), so that a
// result that never arrived is reported instead of passing for a success.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace cli {

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // Empty while every write has succeeded; then the system's text for the first failure.
  std::string FailureReason() const;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool WriteBuffered();

  int descriptor_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

// A closed descriptor 0, 1 or 2 is given /dev/null, opened so that it cannot be written:
// a socket opened later must never take its number and receive the output, and writes to
// a closed standard output keep failing. Ignores SIGPIPE, so that a reader that went away
// is a failed write with its reason, not a silent death.
void GuardStandardDescriptors();

}  // namespace cli
