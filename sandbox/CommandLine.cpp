/*
 * Turns the program's arguments into a SandboxOptions, or throws a UsageError that says which
 * argument cannot be used. ParseCommandLine walks the arguments once, handing each value to a
 * helper that converts it and checks its range, and then checks the rules that span several
 * options. ExposureWarning is separate: it judges a host address without changing any options.
 */
#include "CommandLine.h"
#include "SmsService.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>
#include <cmath>

namespace sandbox {

// The ranges and defaults are written out by hand here, so a change to the limits or to the
// defaults in SandboxOptions needs the same change in this text.
const char kUsage[] =
    "usage: smsdesk-sandbox --accounts FILE [--listen HOST:PORT] [--time-scale N] [--clock-offset MINUTES]\n"
    "                       [--timeout SECONDS] [--request-timeout SECONDS] [--maintenance]\n"
    "                       [--tls-cert FILE --tls-key FILE]\n"
    "                       [--drop-requests RATE] [--drop-replies RATE] [--seed N]\n"
    "                       [--fail-after-acting RATE [--fail-as http-500|html|oversize|cut]]\n"
    "       smsdesk-sandbox --hash-password\n"
    "  --accounts FILE      the accounts to serve (see sandbox/demo-accounts.txt)\n"
    "  --listen HOST:PORT   IP address to listen on (default 127.0.0.1:8731; port 0 picks a free one)\n"
    "  --time-scale N       run what happens to a batch after it is sent N times faster, 0.001 to\n"
    "                       1000000 (default 1); the times the service writes keep the real pace\n"
    "  --clock-offset MINUTES\n"
    "                       set the service's clock this far off the real time, -525600 to 525600\n"
    "                       (default 0): its Date header, listed times and day all move with it\n"
    "  --timeout SECONDS    drop a connection on which nothing moved this long, 0.01 to 3600 (default 10)\n"
    "  --request-timeout SECONDS\n"
    "                       drop a connection not done this long after it opened, 0.01 to 3600 (default 60)\n"
    "  --maintenance        refuse every batch as the service being updated (code 9)\n"
    "  --drop-requests RATE for this share of SendBatchSms requests, 0 to 1, read the request and\n"
    "                       close the connection without acting on it\n"
    "  --drop-replies RATE  for this share, 0 to 1, send the batch and close without the reply\n"
    "  --fail-after-acting RATE\n"
    "                       for this share, 0 to 1, send the batch and answer as --fail-as says\n"
    "  --fail-as KIND       http-500 (an error page, the default), html (a proxy's page with 200),\n"
    "                       oversize (a reply over any client's limit), cut (a reply cut off)\n"
    "  --replies RATE       this share of recipients, 0 to 1, answer a delivered message after a delay\n"
    "  --page-limit N       GetMessages lists at most N records a call, 1 to 1000 (default 1000)\n"
    "  --fail-listing N     answer the Nth GetMessages request with an HTTP 500 error, once\n"
    "  --seed N             make the dropping and failing choices, and the replies, repeatable\n"
    "  --tls-cert FILE      serve HTTPS (TLS 1.2 or newer) with this PEM certificate chain...\n"
    "  --tls-key FILE       ...and this PEM private key\n"
    "  --hash-password      read a password line from standard input, print the password-hash\n"
    "                       line that stores it in an accounts file, and exit\n";

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "10s" leaves an end short of the text and is refused, as are a leading space or plus sign. A
// value too large for Number, such as 70000 for a 16-bit port, comes back as an error and gets the
// same message.
template <typename Number>
Number ParseNumber(const std::string& option, const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    throw UsageError(option + ": not a number: " + text);
  }
  return value;
}

double ParseBetween(const std::string& option, const std::string& text, double lowest, double highest,
                    const std::string& unit) {
  const double value = ParseNumber<double>(option, text);
  // Written as a negated "inside the range" because each comparison with nan is false; "below or
  // above" would let it through.
  if (!(value >= lowest && value <= highest)) {  // also refuses nan
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", lowest, highest);
    throw UsageError(option + " must be from " + range + unit + ", not " + text);
  }
  return value;
}

// A fraction such as 1.5 never reaches the range check: parsing stops at the dot, and ParseNumber
// refuses the rest.
std::int32_t WholeBetween(const std::string& option, const std::string& text, std::int32_t lowest,
                          std::int32_t highest) {
  const auto value = ParseNumber<std::int32_t>(option, text);
  if (value < lowest || value > highest) {
    throw UsageError(option + " must be a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest) + ", not " + text);
  }
  return value;
}

FailAs ParseFailAs(const std::string& text) {
  if (text == "http-500") return FailAs::Http500;
  if (text == "html") return FailAs::Html;
  if (text == "oversize") return FailAs::Oversize;
  if (text == "cut") return FailAs::Cut;
  throw UsageError("--fail-as must be http-500, html, oversize or cut, not " + text);
}

std::chrono::milliseconds ParseSeconds(const std::string& option, const std::string& text) {
  const double seconds = ParseBetween(option, text, kMinTimeoutSeconds, kMaxTimeoutSeconds, " seconds");
  // Rounded to the nearest millisecond, so 1.0006 becomes 1001 ms. The lowest accepted value,
  // 0.01, gives 10 ms, so a timeout cannot round down to zero.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

void ParseListen(const std::string& text, SandboxOptions& options) {
  // The last colon separates the port, since an IPv6 address has colons of its own: [::1]:8731
  // splits into [::1] and 8731.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError("--listen: expected HOST:PORT, not " + text);
  std::string host = text.substr(0, colon);
  // make_address takes an IPv6 address without its brackets. An empty pair is left as it is and
  // refused below.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  boost::system::error_code error;
  // Parses only and looks nothing up, so a host name such as localhost is refused.
  boost::asio::ip::make_address(host, error);
  if (error) throw UsageError("--listen: not an IP address: " + host);
  options.host = host;
  options.port = ParseNumber<std::uint16_t>("--listen", text.substr(colon + 1));
}

}  // namespace

// Options may come in any order, and when one that takes a value is repeated the last one wins.
// The result is built in a local object, so a throw halfway leaves the caller with nothing partly
// filled in.
SandboxOptions ParseCommandLine(const std::vector<std::string>& arguments) {
  SandboxOptions options;
  bool failAsGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Takes the next argument and moves the loop past it, so it must be called once per option. It
    // does not look at what it takes: "--accounts --maintenance" names a file called
    // --maintenance. The name in option stays valid, as it refers to the element and not to i.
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
      options.timeScale = ParseBetween(option, value(), kMinTimeScale, kMaxTimeScale, "");
    } else if (option == "--clock-offset") {
      const double minutes =
          ParseBetween(option, value(), -kMaxClockOffsetMinutes, kMaxClockOffsetMinutes, " minutes");
      // Fractions of a minute count: -1.5 becomes -90000 ms.
      options.clockOffset = std::chrono::milliseconds(std::llround(minutes * 60000));
    } else if (option == "--timeout") {
      options.idleTimeout = ParseSeconds(option, value());
    } else if (option == "--request-timeout") {
      options.requestTimeout = ParseSeconds(option, value());
    } else if (option == "--drop-requests") {
      options.dropRequests = ParseBetween(option, value(), 0, 1, "");
    } else if (option == "--drop-replies") {
      options.dropReplies = ParseBetween(option, value(), 0, 1, "");
    } else if (option == "--fail-after-acting") {
      options.failAfterActing = ParseBetween(option, value(), 0, 1, "");
    } else if (option == "--fail-as") {
      options.failAs = ParseFailAs(value());
      failAsGiven = true;
    } else if (option == "--replies") {
      options.replyRate = ParseBetween(option, value(), 0, 1, "");
    } else if (option == "--page-limit") {
      options.pageLimit = WholeBetween(option, value(), 1, kMaxListedMessages);
    } else if (option == "--fail-listing") {
      options.failListing = WholeBetween(option, value(), 1, 1000000);
    } else if (option == "--seed") {
      // Zero is a seed like any other; leaving the option out is told apart by the empty optional.
      options.seed = ParseNumber<std::uint64_t>(option, value());
    } else if (option == "--tls-cert") {
      options.tlsCertificate = value();
    } else if (option == "--tls-key") {
      options.tlsKey = value();
    } else {
      throw UsageError("unknown option: " + option);
    }
  }
  // Checked after the loop so that the two options can come in either order. A rate given as 0
  // counts as not given.
  if (failAsGiven && options.failAfterActing == 0) throw UsageError("--fail-as goes with --fail-after-acting RATE");
  // Printing the help or hashing a password needs no accounts file.
  const bool servesAccounts = !options.help && !options.hashPassword;
  if (servesAccounts && options.accountsFile.empty()) throw UsageError("--accounts FILE is required");
  // True when exactly one of the two is given; both or neither pass.
  if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
    throw UsageError("--tls-cert and --tls-key go together");
  }
  return options;
}

std::optional<std::string> ExposureWarning(const std::string& host) {
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(host, error);
  if (!error && address.is_loopback()) return std::nullopt;
  return "warning: " + host +
         " is not a loopback address, so other machines can reach this sandbox, and the demo accounts' "
         "passwords are published in its README";
}

}  // namespace sandbox
