// The settings options both programs take on their command lines.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "RunSettings.h"

namespace smsdesk {

// When args[index] is a settings option ("--endpoint URL" or "--endpoint=URL", and so on)
// stores it and returns how many arguments it took; returns 0 for any other argument.
// Throws SettingsError when the option lacks its value.
std::size_t TakeSettingsOption(std::span<const std::string> args, std::size_t index,
                               SettingsOptions& options);

// The help lines of those options, the environment variables and the settings file.
std::string SettingsHelp(const Environment& environment);

}  // namespace smsdesk
