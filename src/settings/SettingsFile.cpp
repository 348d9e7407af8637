/*
 * Turns the text of a settings file into entries of key, value and line number, in file order. The
 * parser takes lines off the front of the text, trims each one and throws at the first line it
 * cannot split. A repeated key yields an entry each time, so the choice between duplicates is the
 * caller's.
 */
#include "SettingsFile.h"

#include "RunSettings.h"

namespace smsdesk {

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\r";
  const auto first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

}  // namespace

std::vector<SettingsFileEntry> ParseSettingsFile(std::string_view text,
                                                 const std::string& fileName) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<SettingsFileEntry> entries;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // A last line without a newline leaves end at npos; end + 1 would then wrap to 0, remove
    // nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#' || line.front() == ';') {
      continue;
    }
    const auto equals = line.find('=');
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (equals == std::string_view::npos || key.empty()) {
      throw SettingsError("settings file " + fileName + " line " + std::to_string(lineNumber) +
                          ": expected \"key = value\", found \"" + std::string(line) + "\"");
    }
    // Only the first equals sign splits: "a = b=c" gives key "a" and value "b=c".
    entries.push_back({std::string(key), std::string(Trimmed(line.substr(equals + 1))),
                       lineNumber});
  }
  return entries;
}

}  // namespace smsdesk
