// The options of the smsdesk-sandbox program.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sandbox {

struct SandboxOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8731;
  std::filesystem::path accountsFile;
  double timeScale = 1;
  bool maintenance = false;
  std::chrono::milliseconds idleTimeout{10000};
  bool help = false;
  bool hashPassword = false;  // print the accounts-file line for a password read from standard input
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments without the program name. Throws UsageError on anything it cannot use.
SandboxOptions ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace sandbox
