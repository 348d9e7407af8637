#include "SettingsValues.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "RunSettings.h"

namespace smsdesk {

namespace {

[[noreturn]] void Refuse(std::string_view source, const std::string& what) {
  throw SettingsError(std::string(source) + ": " + what);
}

std::string Quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string CheckedEndpoint(std::string_view value, std::string_view source) {
  const auto schemeEnd = value.find("://");
  const std::string scheme =
      schemeEnd == std::string_view::npos ? std::string() : AsciiLower(value.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    Refuse(source, "the endpoint must be an http:// or https:// URL, not " + Quoted(value));
  }
  const std::string_view rest = value.substr(schemeEnd + 3);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty() || host.front() == ':' ||
      host.find_first_of(" \t\r\n") != std::string_view::npos) {
    Refuse(source, "the endpoint URL " + Quoted(value) + " names no host");
  }
  if (host.find('@') != std::string_view::npos) {
    // The value is not repeated: what comes before "@" may be a password.
    Refuse(source, "the endpoint URL holds a user name or password before \"@\": name the host "
                   "alone (the account is given apart, never in the URL)");
  }
  // The port after the host, or after the "]" of an IPv6 address.
  const std::size_t hostEnd = host.front() == '[' ? host.find(']') : 0;
  if (hostEnd == std::string_view::npos) {
    Refuse(source, "the endpoint URL " + Quoted(value) + " names no host");
  }
  if (const std::size_t colon = host.find(':', hostEnd); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    unsigned number = 0;
    const auto read = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || read.ec != std::errc() || read.ptr != port.data() + port.size() ||
        number < 1 || number > 65535) {
      Refuse(source, "the endpoint URL " + Quoted(value) + " has the port " + Quoted(port) +
                         "; a port is a whole number from 1 to 65535");
    }
  }
  return scheme + std::string(value.substr(schemeEnd));
}

std::chrono::milliseconds CheckedTimeout(std::string_view value, std::string_view source) {
  std::int64_t milliseconds = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), milliseconds);
  // from_chars stops at the first character it cannot use, so "500ms" parses as 500 and only the
  // end test refuses it. The 64-bit variable lets 2147483648 parse and then fail the range test; a
  // number too large even for that sets error.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      milliseconds < 1 || milliseconds > INT32_MAX) {
    Refuse(source, "a timeout must be a whole number of milliseconds from 1 to 2147483647, not " +
                       Quoted(value));
  }
  return std::chrono::milliseconds(milliseconds);
}

std::chrono::milliseconds CheckedMinutes(std::string_view value, std::string_view source) {
  int minutes = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), minutes);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || minutes < 1 ||
      minutes > 1440) {
    Refuse(source, "a number of minutes must be whole, from 1 to 1440, not " + Quoted(value));
  }
  return std::chrono::minutes(minutes);
}

namespace {

// A whole number from lowest to highest; `what` names it in the refusal.
std::int32_t CheckedWholeNumber(std::string_view value, std::string_view source, std::int32_t lowest,
                                std::int32_t highest, const std::string& what) {
  std::int32_t number = 0;
  const char* const end = value.data() + value.size();
  const auto read = std::from_chars(value.data(), end, number);
  if (value.empty() || read.ec != std::errc() || read.ptr != end || number < lowest || number > highest) {
    Refuse(source, what + " must be whole, from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                       ", not " + Quoted(value));
  }
  return number;
}

}  // namespace

std::chrono::minutes CheckedMinutesOrOff(std::string_view value, std::string_view source) {
  return std::chrono::minutes(CheckedWholeNumber(value, source, 0, 1440, "a number of minutes"));
}

std::int32_t CheckedPartLimit(std::string_view value, std::string_view source) {
  return CheckedWholeNumber(value, source, 1, 255, "a number of SMS parts");
}

std::int32_t CheckedParallel(std::string_view value, std::string_view source) {
  return CheckedWholeNumber(value, source, 1, 64, "a number of calls at once");
}

std::string CheckedCaFile(std::string_view value, std::string_view source) {
  if (value.empty()) {
    return {};
  }
  const std::filesystem::path path(value);
  std::error_code error;
  // Directories are tested separately because some platforms let a stream open one. The error_code
  // overload keeps a failed lookup from throwing, and the open attempt then decides.
  if (std::filesystem::is_directory(path, error) || !std::ifstream(path).is_open()) {
    Refuse(source, "cannot read the CA file " + Quoted(value));
  }
  return std::string(value);
}

std::string CheckedNonEmpty(std::string_view value, std::string_view source) {
  if (value.empty()) {
    Refuse(source, "the value is empty");
  }
  return std::string(value);
}

bool CheckedSwitch(std::string_view value, std::string_view source) {
  constexpr std::array<std::string_view, 4> kOn{"1", "true", "yes", "on"};
  constexpr std::array<std::string_view, 5> kOff{"0", "false", "no", "off", ""};
  const std::string lower = AsciiLower(value);
  if (std::find(kOn.begin(), kOn.end(), lower) != kOn.end()) {
    return true;
  }
  if (std::find(kOff.begin(), kOff.end(), lower) != kOff.end()) {
    return false;
  }
  Refuse(source, "expected 1 or 0, not " + Quoted(value));
}

double CheckedTimeScale(std::string_view value, std::string_view source) {
  double scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      !(scale >= 0.001 && scale <= 1e6)) {
    Refuse(source, "a time scale must be a number from 0.001 to 1000000, not " + Quoted(value));
  }
  return scale;
}

}  // namespace smsdesk
