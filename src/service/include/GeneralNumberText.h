// The general number format both programs write numbers in: at most 15 significant digits,
// no grouping and no trailing zeros; plain from 0.0001 up to below 1E15 in absolute value,
// scientific otherwise (1E15, 1.5E-7). Digits are ASCII, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace sms {

// "inf", "-inf" or "nan" for a value that is not finite.
std::string GeneralNumberText(double value, std::string_view decimalSeparator = ".");

}  // namespace sms
