// A list's cells and header names are read without the spaces and tabs around them: lists
// typed by hand and sheets exported from spreadsheets leave them, and they are no part of
// a number, a column's name or a merged value.
#pragma once

#include <string>
#include <string_view>

namespace smsdesk::sending {

inline std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace smsdesk::sending
