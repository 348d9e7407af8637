// How values read from a reply are turned into numbers, flags and times.
// Each rule refuses a text by returning an empty optional.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <smsdesk/ServiceTypes.h>

namespace sms {

// Leading spaces, an optional sign, decimal digits and nothing after them, within the
// 32-bit range; or up to eight hex digits after "$", "x", "X", "0x" or "0X".
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The integer rule, with fallback for a text it refuses.
std::int32_t ParseIntegerOr(std::string_view text, std::int32_t fallback);

// The integer rule's forms over the 64-bit range but its least value, which no text reads as:
// for a value the service may write past 32 bits that must still be told as written.
std::optional<std::int64_t> ParseWideInteger(std::string_view text);

// A decimal number written with "." as XML Schema writes it, whatever the locale;
// spaces around it, an optional sign and exponent, no grouping.
std::optional<double> ParseFloat(std::string_view text);

// A number (zero is false) or "true" / "false" in any letter case.
std::optional<bool> ParseBoolean(std::string_view text);

// The machine's time zone, read again when one is made, so a change of zone while the
// program runs shows from the next one on. Reading it costs a look at the zone file, so
// one serves all the conversions of a reply.
class MachineZone {
 public:
  MachineZone();
  // The offset from UTC in force when the zone was read: one reply's times all take one offset.
  std::chrono::seconds OffsetNow() const;

 private:
  std::chrono::seconds offset_;
};

// XML Schema dateTime: the written time less its zone offset ("Z" or none is UTC),
// turned into local time with the zone's offset from UTC in force now (not the one in
// force at the date read).
std::optional<LocalDateTime> ParseXsDateTime(std::string_view text, const MachineZone& zone);

// The same with the zone read for this conversion alone.
std::optional<LocalDateTime> ParseXsDateTime(std::string_view text);

// The service stamps its messages on its own clock, 4 h 30 min ahead of the time
// the client reads them as.
inline constexpr std::chrono::minutes kServiceClockOffset{270};

LocalDateTime FromServiceClock(LocalDateTime serviceTime);

}  // namespace sms
