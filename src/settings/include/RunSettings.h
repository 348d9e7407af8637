// The settings a program runs with. Each value comes from the first source that gives
// it: a command-line option, an environment variable, the settings file, the build.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "uSmsUtils.h"

namespace smsdesk {

// A value that cannot be used, or a settings file that cannot be read: one line for
// standard error, after which the program stops with exit status 2.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the command line said about the settings; an empty optional was not given.
struct SettingsOptions {
  std::optional<std::string> endpoint;           // --endpoint URL
  std::optional<std::string> caFile;             // --ca-file FILE
  std::optional<std::filesystem::path> configFile;  // --config FILE
  std::optional<std::filesystem::path> stateDir;    // --state-dir DIR
  bool trace = false;                            // --trace
  bool keepAlive = false;                        // --keep-alive
};

// Looks up one environment variable; an empty optional when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The environment of this process.
Environment ProcessEnvironment();

struct RunSettings {
  sms::ServiceSettings service;
  bool trace = false;
  std::string user;    // the settings file's account name: the command line's, the window's box
  std::string sender;  // the settings file's sender number, for the window's box
  // Where the send journal lives, and how far the check of a lost reply looks around the
  // batch's time for a difference between this machine's clock and the service's.
  std::filesystem::path stateFolder;
  std::chrono::milliseconds listingTolerance{std::chrono::minutes(10)};
  // How many times faster the service's clock runs than ours (a test service's may): the
  // pauses between delivery reports are measured on the service's clock.
  double serviceTimeScale = 1.0;
  // How long that check waits before it looks again for a batch the list does not show yet.
  std::chrono::milliseconds listingRecheck{std::chrono::seconds(3)};
  // The most SMS parts the command line sends one text in, unless --max-parts says otherwise.
  std::int32_t maxParts = 10;
  // The zone a campaign's times and send window are meant in (an IANA name); empty: this
  // machine's own (TZ, or the system's).
  std::string timeZone;
  // The account's password, from the first line of this file, for a machine without a
  // Secret Service to keep it.
  std::optional<std::filesystem::path> passwordFile;
  // SMSDESK_NOW: the time scheduled campaigns are checked against, for tests; none in use.
  std::optional<std::string> fixedNow;
  // How many batches' delivery reports a campaign report asks at once, unless --parallel
  // says otherwise.
  std::int32_t reportParallel = 1;
  // A received message whose whole text is one of these (Persian folded) puts its sender on
  // the account's opt-out list; none: no reply does.
  std::vector<std::string> optOutKeywords{"لغو", "انصراف", "۱۱", "11", "stop"};
  // How often the window syncs the account's received messages while it is open; zero: never
  // by itself (its inbox dialog still syncs on request).
  std::chrono::minutes inboxSyncEvery{2};
  // Lines for standard error that do not stop the program (an unknown key, say).
  std::vector<std::string> warnings;
};

// $XDG_CONFIG_HOME/smsdesk/smsdesk.conf, or ~/.config/smsdesk/smsdesk.conf without it;
// none when neither names an absolute folder (HOME unset, empty or relative).
std::optional<std::filesystem::path> DefaultSettingsFile(const Environment& environment);

// The warning of a run that reads no settings file for want of a home.
inline constexpr char kNoSettingsFileWithoutHome[] =
    "HOME is not an absolute folder, so no settings file is read (--config FILE names one)";

// $XDG_STATE_HOME/smsdesk, or ~/.local/state/smsdesk without it.
std::filesystem::path DefaultStateFolder(const Environment& environment);

// Throws SettingsError for the first bad value.
RunSettings ResolveSettings(const SettingsOptions& options, const Environment& environment);

}  // namespace smsdesk
