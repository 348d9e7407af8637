/*
 * Lays out result lines and tables by display width. Fields and Table measure the cells, pad them
 * and only then add a style, because DisplayWidth would count the escape sequences as visible
 * columns, four for kBold alone. With colour off, Styled returns the bare text and the layout
 * stays the same.
 */
#include "Printer.h"

#include <algorithm>

#include "TextFormats.h"

namespace cli {

namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kGap = "  ";

std::string Padded(const std::string& cell, std::size_t width) {
  // The std::min keeps the unsigned subtraction from wrapping when the cell is wider than the
  // column. A cell of two columns in a width of 6 gets four spaces.
  return cell + std::string(width - std::min(width, DisplayWidth(cell)), ' ');
}

}  // namespace

std::string Printer::Styled(std::string_view text, std::string_view style) const {
  if (!colour_) return std::string(text);
  return std::string(style) + std::string(text) + std::string(kReset);
}

std::string Printer::CodeValue(int code, std::string_view meaning, bool accepted) const {
  std::string value = Styled(std::to_string(code), accepted ? kGreen : kRed);
  // With an empty meaning the gap is left out too, so no spaces trail the number.
  if (!meaning.empty()) value += std::string(kGap) + std::string(meaning);
  return value;
}

void Printer::Fields(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::size_t width = 0;
  for (const auto& [label, value] : fields) width = std::max(width, DisplayWidth(label));
  for (const auto& [label, value] : fields) {
    out_ << Styled(Padded(label, width), kBold) << kGap << value << '\n';
  }
}

// Each row needs exactly one cell per header: cells and widths are indexed by column without a
// check. A line break inside a cell would split its row; OneLine writes such breaks as visible
// escapes.
void Printer::Table(const std::vector<std::string>& headers,
                    const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths(headers.size(), 0);
  for (std::size_t column = 0; column < headers.size(); ++column) {
    widths[column] = DisplayWidth(headers[column]);
    for (const auto& row : rows) widths[column] = std::max(widths[column], DisplayWidth(row[column]));
  }
  // The last column is not padded: no spaces trail a line.
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const bool last = column + 1 == cells.size();
      text += last ? cells[column] : Padded(cells[column], widths[column]) + std::string(kGap);
    }
    return text;
  };
  out_ << Styled(line(headers), kBold) << '\n';
  for (const auto& row : rows) out_ << line(row) << '\n';
}

}  // namespace cli
