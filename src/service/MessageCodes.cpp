// The codes of the names the service writes for a message's type, language and status.
#include <array>
#include <string_view>
#include <utility>

#include "AsciiText.h"
#include "uSmsUtils.h"

namespace sms {
namespace {

// Lies outside the codes in the tables below, so it cannot be mistaken for a real one.
constexpr std::int32_t kUnknownName = -10;

// Scans in table order and takes the first match, ignoring ASCII case: "pending" gives 1 from the
// status table.
template <std::size_t N>
std::int32_t CodeOf(const std::string& text,
                    const std::array<std::pair<std::string_view, std::int32_t>, N>& names) {
  for (const auto& [name, code] : names) {
    if (EqualsIgnoringAsciiCase(text, name)) return code;
  }
  return kUnknownName;
}

// Each table serves both directions, so an entry added or changed here alters parsing and naming
// together.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 3> kMessageTypes{{
    {"In", 1}, {"Out", 2}, {"Schedule", 3},
}};

constexpr std::array<std::pair<std::string_view, std::int32_t>, 2> kLanguages{{
    {"FA", 1}, {"EN", 2},
}};

// There is no status 5.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 9> kStatuses{{
    {"Pending", 1}, {"Illegal", 2}, {"Sending", 3}, {"NotApproved", 4}, {"Canceled", 6},
    {"Error", 7}, {"NoCredit", 8}, {"NotSent", 9}, {"WaitForSend", 10},
}};

// Gives the table's own spelling, so "illegal" read as 2 comes back as "Illegal". A code that is
// not listed, such as status 5 or kUnknownName, gives an empty view.
template <std::size_t N>
std::string_view NameOf(std::int32_t code,
                        const std::array<std::pair<std::string_view, std::int32_t>, N>& names) {
  for (const auto& [name, named] : names) {
    if (named == code) return name;
  }
  return {};
}

}  // namespace

std::int32_t StrToMessageType(const std::string& text) { return CodeOf(text, kMessageTypes); }
std::int32_t StrToLang(const std::string& text) { return CodeOf(text, kLanguages); }
std::int32_t StrToMessageStatus(const std::string& text) { return CodeOf(text, kStatuses); }

// The views point at string literals and stay valid for the whole run.
std::string_view MessageTypeName(std::int32_t code) { return NameOf(code, kMessageTypes); }
std::string_view LangName(std::int32_t code) { return NameOf(code, kLanguages); }
std::string_view MessageStatusName(std::int32_t code) { return NameOf(code, kStatuses); }

}  // namespace sms
