// Numbers, dates and cells as smsdesk-cli writes them: the same whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ServiceConversions.h"

namespace cli {

// The window's general number format with "." for the decimal point: plain decimals below
// 10^15 (100000, never 1e+05), at most 15 significant digits.
std::string DecimalText(double value);

// ISO 8601 with the machine's offset in force at that time, e.g.
// 2016-05-30T11:34:22.123+04:30 (without ".123" unless withMilliseconds).
std::string IsoDateTime(sms::LocalDateTime value, bool withMilliseconds);

// Columns the text takes on a terminal: one per character, none for combining marks
// and joiners.
std::size_t DisplayWidth(std::string_view utf8);

// The text on one table line: line breaks, tabs and other control characters escaped
// (\n, \r, \t, \e, \xHH), never raw on a terminal.
std::string OneLine(std::string_view text);

}  // namespace cli
