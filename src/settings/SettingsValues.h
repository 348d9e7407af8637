// Checks of single setting values. Each takes the value and where it came from (an option,
// a variable or a settings file line, as the error should name it) and throws
// SettingsError for a value the programs cannot use.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace smsdesk {

// An http:// or https:// URL with a host; the scheme is returned in lower case.
std::string CheckedEndpoint(std::string_view value, std::string_view source);

// A whole number of milliseconds from 1 to 2147483647.
std::chrono::milliseconds CheckedTimeout(std::string_view value, std::string_view source);

// A whole number of minutes from 1 to 1440.
std::chrono::milliseconds CheckedMinutes(std::string_view value, std::string_view source);

// A whole number of minutes from 0 (off) to 1440.
std::chrono::minutes CheckedMinutesOrOff(std::string_view value, std::string_view source);

// The most SMS parts of one text: a whole number from 1 to 255 (the most a long SMS can have).
std::int32_t CheckedPartLimit(std::string_view value, std::string_view source);
// Calls at once: 1 to 64.
std::int32_t CheckedParallel(std::string_view value, std::string_view source);

// A file that can be opened for reading; the empty text (no extra CA) passes.
std::string CheckedCaFile(std::string_view value, std::string_view source);

// Any text but the empty one.
std::string CheckedNonEmpty(std::string_view value, std::string_view source);

// "1", "true", "yes", "on" or "0", "false", "no", "off", "" (ASCII case ignored).
bool CheckedSwitch(std::string_view value, std::string_view source);

// How many times faster the service's clock runs than ours: a number from 0.001 to 1000000.
double CheckedTimeScale(std::string_view value, std::string_view source);

}  // namespace smsdesk
