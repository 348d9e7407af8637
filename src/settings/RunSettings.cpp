#include "RunSettings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "SettingsFile.h"
#include "SettingsValues.h"

namespace smsdesk {

namespace {

namespace fs = std::filesystem;

using KeyRule = std::function<void(RunSettings&, const std::string& value,
                                   const std::string& source, const fs::path& fileFolder)>;

// A key that stores its checked value into one field of the service settings.
template <typename Field, typename Check>
KeyRule ServiceField(Field sms::ServiceSettings::*field, Check check) {
  // The field is assigned after the check returns, so a check that throws leaves the earlier
  // value.
  return [field, check](RunSettings& settings, const std::string& value,
                        const std::string& source, const fs::path&) {
    settings.service.*field = check(value, source);
  };
}

// "لغو، stop, 11": the words between commas (Latin or Persian), without the blanks around them.
std::vector<std::string> KeywordList(const std::string& value) {
  std::vector<std::string> words;
  std::string word;
  const auto keep = [&] {
    const std::size_t start = word.find_first_not_of(" \t");
    if (start != std::string::npos) words.push_back(word.substr(start, word.find_last_not_of(" \t") - start + 1));
    word.clear();
  };
  constexpr std::string_view kPersianComma = "\u060C";
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] == ',') {
      keep();
    } else if (value.compare(at, kPersianComma.size(), kPersianComma) == 0) {
      keep();
      at += kPersianComma.size() - 1;
    } else {
      word += value[at];
    }
  }
  keep();
  return words;
}

// Every key the settings file may hold, and how its value is checked and stored.
const std::map<std::string, KeyRule, std::less<>>& SettingsFileKeys() {
  using sms::ServiceSettings;
  static const std::map<std::string, KeyRule, std::less<>> keys{
      {"endpoint", ServiceField(&ServiceSettings::endpointUrl, CheckedEndpoint)},
      {"service-namespace", ServiceField(&ServiceSettings::serviceNamespace, CheckedNonEmpty)},
      {"arrays-namespace", ServiceField(&ServiceSettings::arraysNamespace, CheckedNonEmpty)},
      {"connect-timeout-ms", ServiceField(&ServiceSettings::connectTimeout, CheckedTimeout)},
      {"reply-timeout-ms", ServiceField(&ServiceSettings::replyTimeout, CheckedTimeout)},
      {"keep-alive", ServiceField(&ServiceSettings::keepAlive, CheckedSwitch)},
      // A relative path is taken from the settings file's folder, wherever the program runs.
      {"ca-file",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path& folder) {
         settings.service.trustedCaFile =
             CheckedCaFile(value.empty() ? value : (folder / value).string(), source);
       }},
      {"user",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.user = CheckedNonEmpty(value, source); }},
      {"sender",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.sender = CheckedNonEmpty(value, source); }},
      {"state-dir",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path& folder) {
         settings.stateFolder = folder / CheckedNonEmpty(value, source);
       }},
      {"max-parts",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.maxParts = CheckedPartLimit(value, source); }},
      {"report-parallel",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.reportParallel = CheckedParallel(value, source); }},
      {"listing-tolerance-minutes",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.listingTolerance = CheckedMinutes(value, source); }},
      {"service-time-scale",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.serviceTimeScale = CheckedTimeScale(value, source); }},
      {"time-zone",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.timeZone = CheckedNonEmpty(value, source); }},
      // Relative to the settings file's folder, as ca-file is.
      {"password-file",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path& folder) { settings.passwordFile = folder / CheckedNonEmpty(value, source); }},
      {"opt-out-keywords",
       [](RunSettings& settings, const std::string& value, const std::string&, const fs::path&) {
         settings.optOutKeywords = KeywordList(value);
       }},
      {"inbox-sync-minutes",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.inboxSyncEvery = CheckedMinutesOrOff(value, source); }},
      {"listing-recheck-ms",
       [](RunSettings& settings, const std::string& value, const std::string& source,
          const fs::path&) { settings.listingRecheck = CheckedTimeout(value, source); }},
  };
  return keys;
}

// The file's text; an empty optional when there is none where it is looked for by default.
std::optional<std::string> ReadSettingsFile(const fs::path& file, bool namedExplicitly,
                                            RunSettings& settings) {
  // With an error code, exists returns false instead of throwing, so a default file that cannot be
  // examined counts as absent.
  std::error_code error;
  const bool exists = fs::exists(file, error);
  if (!namedExplicitly && !exists) {
    return std::nullopt;
  }
  std::ifstream stream;
  // Opening a directory as a stream can succeed on Linux. Leaving the stream closed sends a
  // directory down the unreadable-file path below.
  if (!fs::is_directory(file, error)) {
    stream.open(file, std::ios::binary);
  }
  std::ostringstream text;
  if (stream.is_open()) {
    text << stream.rdbuf();
  }
  // Tests the input stream, not `text`: an empty file sets the fail bit on `text` alone and is
  // returned as an empty string, not as an empty optional.
  if (!stream.is_open() || stream.bad()) {
    const std::string problem = "cannot read the settings file " + file.string();
    if (namedExplicitly) {
      throw SettingsError(problem);
    }
    settings.warnings.push_back(problem + "; going on without it");
    return std::nullopt;
  }
  return text.str();
}

void ApplySettingsFile(const fs::path& file, bool namedExplicitly, RunSettings& settings) {
  const std::optional<std::string> text = ReadSettingsFile(file, namedExplicitly, settings);
  if (!text) {
    return;
  }
  const auto& keys = SettingsFileKeys();
  // A key repeated in the file is warned about once, at its first line.
  std::set<std::string, std::less<>> unknownReported;
  for (const SettingsFileEntry& entry : ParseSettingsFile(*text, file.string())) {
    const std::string where =
        "settings file " + file.string() + " line " + std::to_string(entry.line);
    const auto rule = keys.find(entry.key);
    if (rule == keys.end()) {
      if (unknownReported.insert(entry.key).second) {
        settings.warnings.push_back(where + ": unknown key \"" + entry.key + "\" ignored");
      }
      continue;
    }
    rule->second(settings, entry.value, where + " (" + entry.key + ")", file.parent_path());
  }
}

// An empty variable counts as not set.
std::optional<std::string> Variable(const Environment& environment, const std::string& name) {
  // Turns an empty value into an empty optional, so callers need a single test.
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Copies the value at once, because a later change to the environment may invalidate the pointer
// getenv returns.
Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
}

namespace {

// The XDG base directory rules ignore a relative XDG_*_HOME.
fs::path XdgFolder(const Environment& environment, const std::string& variable,
                   const fs::path& underHome) {
  if (const auto folder = Variable(environment, variable); folder && fs::path(*folder).is_absolute()) {
    return *folder;
  }
  return fs::path(Variable(environment, "HOME").value_or("")) / underHome;
}

}  // namespace

std::optional<fs::path> DefaultSettingsFile(const Environment& environment) {
  const fs::path file = XdgFolder(environment, "XDG_CONFIG_HOME", ".config") / "smsdesk" / "smsdesk.conf";
  // Without an absolute home the path would be taken from the working folder, which
  // whoever runs the program there controls: it could name the endpoint that receives the
  // password.
  if (!file.is_absolute()) return std::nullopt;
  return file;
}

fs::path DefaultStateFolder(const Environment& environment) {
  return XdgFolder(environment, "XDG_STATE_HOME", fs::path(".local") / "state") / "smsdesk";
}

RunSettings ResolveSettings(const SettingsOptions& options, const Environment& environment) {
  RunSettings settings;
  settings.service = sms::BuiltInServiceSettings();
  settings.stateFolder = DefaultStateFolder(environment);

  // From the weakest source to the strongest, each overwriting what came before.
  if (options.configFile) {
    ApplySettingsFile(*options.configFile, true, settings);
  } else if (const auto file = DefaultSettingsFile(environment)) {
    ApplySettingsFile(*file, false, settings);
  } else {
    settings.warnings.push_back(kNoSettingsFileWithoutHome);
  }

  if (const auto endpoint = Variable(environment, "SMSDESK_ENDPOINT")) {
    settings.service.endpointUrl = CheckedEndpoint(*endpoint, "SMSDESK_ENDPOINT");
  }
  if (const auto caFile = Variable(environment, "SMSDESK_CA_FILE")) {
    settings.service.trustedCaFile = CheckedCaFile(*caFile, "SMSDESK_CA_FILE");
  }
  if (const auto stateDir = Variable(environment, "SMSDESK_STATE_DIR")) {
    settings.stateFolder = *stateDir;
  }
  if (const auto scale = Variable(environment, "SMSDESK_SERVICE_TIME_SCALE")) {
    settings.serviceTimeScale = CheckedTimeScale(*scale, "SMSDESK_SERVICE_TIME_SCALE");
  }
  if (const auto zone = Variable(environment, "SMSDESK_TIME_ZONE")) settings.timeZone = *zone;
  settings.fixedNow = Variable(environment, "SMSDESK_NOW");
  if (const auto trace = environment("SMSDESK_TRACE")) {
    settings.trace = CheckedSwitch(*trace, "SMSDESK_TRACE");
  }

  if (options.endpoint) {
    settings.service.endpointUrl = CheckedEndpoint(*options.endpoint, "--endpoint");
  }
  if (options.caFile) {
    settings.service.trustedCaFile = CheckedCaFile(*options.caFile, "--ca-file");
  }
  if (options.trace) {
    settings.trace = true;
  }
  if (options.stateDir) {
    if (options.stateDir->empty()) throw SettingsError("--state-dir needs a folder");
    settings.stateFolder = *options.stateDir;
  }
  if (options.keepAlive) {
    settings.service.keepAlive = true;
  }
  return settings;
}

}  // namespace smsdesk
