// A list's cells and header names are read without the spaces and tabs around them: lists
// typed by hand and sheets exported from spreadsheets leave them, and they are no part of
// a number, a column's name or a merged value. And a cell written to a text export is
// written so that no spreadsheet program opening it runs it as a formula.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace smsdesk::sending {

inline std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A number such as -5, +98912 or -2.5, which a spreadsheet reads as the number it is.
inline bool IsPlainNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return !whole.empty() && digits(whole) && digits(fraction) && (point == std::string_view::npos || !fraction.empty());
}

// A cell starting with "=", "+", "-", "@", a tab or a carriage return is taken for a formula
// by spreadsheet programs (=HYPERLINK(...), +cmd|'...'!A0, @SUM(...)): such a cell gets a
// leading "'" and is shown as the text it is. A plain number keeps its sign.
inline std::string InertCellText(std::string_view cell) {
  if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos ||
      IsPlainNumber(cell)) {
    return std::string(cell);
  }
  return "'" + std::string(cell);
}

}  // namespace smsdesk::sending
