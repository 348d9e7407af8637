#include "CommandLine.h"

#include <charconv>

namespace sandbox {

const char kUsage[] =
    "usage: smsdesk-sandbox --accounts FILE [--listen HOST:PORT] [--time-scale N]\n"
    "                       [--timeout SECONDS] [--maintenance]\n"
    "       smsdesk-sandbox --hash-password\n"
    "  --accounts FILE     the accounts to serve (see sandbox/demo-accounts.txt)\n"
    "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8731; port 0 picks a free one)\n"
    "  --time-scale N      run the service's clock N times faster (default 1)\n"
    "  --timeout SECONDS   drop a client that stalls this long (default 10)\n"
    "  --maintenance       refuse every batch as the service being updated (code 9)\n"
    "  --hash-password     read a password line from standard input, print the password-hash\n"
    "                      line that stores it in an accounts file, and exit\n";

namespace {

template <typename Number>
Number ParseNumber(const std::string& option, const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw UsageError(option + ": not a number: " + text);
  }
  return value;
}

void ParseListen(const std::string& text, SandboxOptions& options) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError("--listen: expected HOST:PORT, not " + text);
  options.host = text.substr(0, colon);
  options.port = ParseNumber<std::uint16_t>("--listen", text.substr(colon + 1));
}

}  // namespace

SandboxOptions ParseCommandLine(const std::vector<std::string>& arguments) {
  SandboxOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(option + " needs a value");
      return arguments[++i];
    };
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--hash-password") {
      options.hashPassword = true;
    } else if (option == "--maintenance") {
      options.maintenance = true;
    } else if (option == "--accounts") {
      options.accountsFile = value();
    } else if (option == "--listen") {
      ParseListen(value(), options);
    } else if (option == "--time-scale") {
      options.timeScale = ParseNumber<double>(option, value());
      if (!(options.timeScale > 0)) throw UsageError("--time-scale must be above 0");
    } else if (option == "--timeout") {
      const double seconds = ParseNumber<double>(option, value());
      if (!(seconds > 0)) throw UsageError("--timeout must be above 0");
      options.idleTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
    } else {
      throw UsageError("unknown option: " + option);
    }
  }
  const bool servesAccounts = !options.help && !options.hashPassword;
  if (servesAccounts && options.accountsFile.empty()) throw UsageError("--accounts FILE is required");
  return options;
}

}  // namespace sandbox
