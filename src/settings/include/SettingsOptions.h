// The settings options both programs take on their command lines, declared once: the
// window's parser, the command line's parser and every help text read them from here.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "RunSettings.h"

namespace smsdesk {

struct SettingsOptionDeclaration {
  std::string name;       // "--endpoint"
  std::string valueName;  // "URL"; empty for a switch
  std::string variable;   // "SMSDESK_ENDPOINT", or empty
  std::string help;       // may hold line breaks
  std::function<void(SettingsOptions&, const std::string& value)> store;
  // A line the help adds under the text: the value used when none is given. May be empty.
  std::function<std::string(const Environment&)> defaultNote = {};
};

const std::vector<SettingsOptionDeclaration>& SettingsOptionDeclarations();

// When args[index] is a settings option ("--endpoint URL" or "--endpoint=URL", and so on)
// stores it and returns how many arguments it took; returns 0 for any other argument.
// Throws SettingsError when the option lacks its value.
std::size_t TakeSettingsOption(std::span<const std::string> args, std::size_t index,
                               SettingsOptions& options);

// The help lines of those options, the environment variables and the settings file.
std::string SettingsHelp(const Environment& environment);

}  // namespace smsdesk
