// The settings file: "key = value" lines, blank lines and comments starting with "#" or ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace smsdesk {

struct SettingsFileEntry {
  std::string key;
  std::string value;
  int line = 0;
};

// Keys and values lose their surrounding spaces; a leading UTF-8 byte order mark is
// skipped. Throws SettingsError, naming fileName and the line, for any other line.
std::vector<SettingsFileEntry> ParseSettingsFile(std::string_view text,
                                                 const std::string& fileName);

}  // namespace smsdesk
