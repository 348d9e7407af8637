#include "SheetRows.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "CellText.h"
#include "RecipientList.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A cell that names a column: text that is more than digits (Latin, Persian or Arabic) and
// the signs a number is written with, so a number left in a header's place names nothing.
bool Names(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    const char32_t c = sequence.codePoint;
    const bool digit = (c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669);
    if (!digit && std::u32string_view(U" \t+-()./").find(c) == std::u32string_view::npos) return true;
    at += sequence.length;
  }
  return false;
}

const SheetCell* CellAt(const SheetRow& row, std::size_t column) {
  const auto found = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                      [](const SheetCell& cell, std::size_t wanted) { return cell.column < wanted; });
  return found != row.cells.end() && found->column == column ? &*found : nullptr;
}

const SheetRow* RowNumbered(const std::vector<SheetRow>& rows, std::size_t number) {
  const auto found = std::lower_bound(rows.begin(), rows.end(), number,
                                      [](const SheetRow& row, std::size_t wanted) { return row.row < wanted; });
  return found != rows.end() && found->row == number ? &*found : nullptr;
}

// --column N as a number from 1 (0 is none, which NumberColumn refuses), or nothing for a name.
std::optional<std::size_t> ColumnNumber(const std::optional<std::string>& column) {
  if (!column) return std::nullopt;
  const std::string wanted = Trimmed(*column);
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  if (error != std::errc() || end != wanted.data() + wanted.size()) return std::nullopt;
  return number;
}

// One column's cells that are not blank, in row order: where they are and what they look like.
struct ColumnCell {
  std::size_t rowIndex;
  bool mobile;
  bool names;
};

class HeaderSearch {
 public:
  explicit HeaderSearch(const std::vector<SheetRow>& rows) : rows_(rows), cellsInRow_(rows.size()) {
    for (std::size_t at = 0; at < rows.size(); ++at) {
      for (const SheetCell& cell : rows[at].cells) {
        const std::string text = Trimmed(cell.text);
        if (text.empty()) continue;
        ++cellsInRow_[at];
        if (columns_.size() <= cell.column) columns_.resize(cell.column + 1);
        const bool mobile = LooksLikeMobile(text);
        columns_[cell.column].push_back({at, mobile, !mobile && Names(text)});
      }
    }
  }

  // The index of the header row in rows.
  std::size_t Find(const ListLayout& layout) const {
    // A column given that holds no number (or is not there) leaves the header to be found
    // as without it; NumberColumn then says what is wrong with it.
    if (const std::optional<std::size_t> number = ColumnNumber(layout.column)) {
      const std::size_t found = *number >= 1 && *number <= columns_.size() ? HeaderAbove(columns_[*number - 1]) : kNone;
      if (found != kNone) return found;
    } else if (layout.column) {
      if (const std::optional<std::size_t> named = RowNaming(Trimmed(*layout.column))) return *named;
    }
    for (const std::vector<ColumnCell>& column : columns_) {
      const std::size_t header = HeaderAbove(column);
      if (header != kNone && MostlyNumbersBelow(column, header)) return header;
    }
    return 0;
  }

 private:
  // The first row with a cell of that name, as NumberColumn looks for it.
  std::optional<std::size_t> RowNaming(const std::string& name) const {
    for (const bool anyCase : {false, true}) {
      for (std::size_t at = 0; at < rows_.size(); ++at) {
        for (const SheetCell& cell : rows_[at].cells) {
          const std::string text = Trimmed(cell.text);
          if (anyCase ? SameIgnoringAsciiCase(text, name) : text == name) return at;
        }
      }
    }
    return std::nullopt;
  }

  // Of the rows above the column's first number that name it, the one naming most columns,
  // the first of those (a row of the list whose number is text comes after the header);
  // when each names one, the last (the title above a list of one column). Without such a
  // row, the first row, unless the numbers start there.
  std::size_t HeaderAbove(const std::vector<ColumnCell>& column) const {
    std::size_t best = kNone;
    for (const ColumnCell& cell : column) {
      if (cell.mobile) {
        if (best != kNone) return best;
        return cell.rowIndex > 0 ? 0 : kNone;
      }
      if (!cell.names) continue;
      const std::size_t cells = cellsInRow_[cell.rowIndex];
      if (best == kNone || cells > cellsInRow_[best] || (cells == 1 && cellsInRow_[best] == 1)) best = cell.rowIndex;
    }
    return kNone;
  }

  // As NumberColumn decides it: at least half the column's cells below the header.
  static bool MostlyNumbersBelow(const std::vector<ColumnCell>& column, std::size_t header) {
    std::size_t filled = 0;
    std::size_t numbers = 0;
    for (const ColumnCell& cell : column) {
      if (cell.rowIndex <= header) continue;
      ++filled;
      numbers += cell.mobile;
    }
    return filled > 0 && numbers * 2 >= filled;
  }

  const std::vector<SheetRow>& rows_;
  std::vector<std::size_t> cellsInRow_;
  std::vector<std::vector<ColumnCell>> columns_;
};

std::size_t HeaderIndex(const std::vector<SheetRow>& rows, const ListLayout& layout, const std::string& fileName) {
  if (layout.headerRow) {
    const SheetRow* row = RowNumbered(rows, *layout.headerRow);
    if (row == nullptr) {
      throw ListFileError(fileName, *layout.headerRow,
                          "it is blank or past the list's end (the list's rows are " + std::to_string(rows.front().row) +
                              " to " + std::to_string(rows.back().row) + "), so it cannot be the header");
    }
    return static_cast<std::size_t>(row - rows.data());
  }
  return HeaderSearch(rows).Find(layout);
}

// The header's names: its cells, and each merged range's value in every column it spans.
std::vector<std::string> HeaderNames(const std::vector<SheetRow>& rows, const SheetRow& header,
                                     const std::vector<SheetMerge>& merges, const std::string& fileName) {
  std::vector<std::string> names(header.fields);
  for (const SheetCell& cell : header.cells) {
    if (cell.column < names.size()) names[cell.column] = cell.text;
  }
  std::size_t bytes = 0;
  for (const SheetMerge& merge : merges) {
    if (merge.firstRow > header.row || merge.lastRow < header.row) continue;
    const SheetRow* first = RowNumbered(rows, merge.firstRow);
    const SheetCell* value = first != nullptr ? CellAt(*first, merge.firstColumn) : nullptr;
    if (value == nullptr) continue;
    if (names.size() <= merge.lastColumn) names.resize(merge.lastColumn + 1);
    for (std::size_t column = merge.firstColumn; column <= merge.lastColumn; ++column) {
      if (!names[column].empty()) continue;
      names[column] = value->text;
      bytes += value->text.size();
      if (bytes > kMaxListFileBytes) {
        throw ListFileError(fileName, header.row,
                            "its merged header cells hold more than " + std::to_string(kMaxListFileBytes >> 20) +
                                " MiB of text");
      }
    }
  }
  return names;
}

}  // namespace

bool LooksLikeMobile(std::string_view value) {
  // A mobile number has ten digits at least (9121234567 gains its zero): most cells of a
  // list have fewer, and need not be normalised to tell.
  std::size_t digits = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const auto byte = static_cast<unsigned char>(value[at]);
    const auto next = at + 1 < value.size() ? static_cast<unsigned char>(value[at + 1]) : 0;
    if (byte >= '0' && byte <= '9') ++digits;
    if ((byte == 0xDB && next >= 0xB0 && next <= 0xB9) || (byte == 0xD9 && next >= 0xA0 && next <= 0xA9)) ++digits;
  }
  return digits >= 10 && sms::CheckRecipient(sms::NormaliseRecipient(std::string(value))) == sms::RecipientProblem::None;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

RecipientTable TableOfSheet(std::vector<SheetRow> rows, const std::vector<SheetMerge>& merges,
                            const ListLayout& layout, const std::string& fileName, WiderRows wider) {
  const std::size_t headerIndex = HeaderIndex(rows, layout, fileName);
  const SheetRow& headerRow = rows[headerIndex];
  RecipientTable table;
  table.headerRow = headerRow.row;
  table.header = HeaderNames(rows, headerRow, merges, fileName);
  if (std::none_of(table.header.begin(), table.header.end(), [](const std::string& name) { return Names(Trimmed(name)); })) {
    throw ListFileError(fileName, headerRow.row,
                        "names no column (the header row must name the columns; --header-row N says which row "
                        "it is)");
  }
  const std::size_t width = table.header.size();
  table.rows.reserve(rows.size() - headerIndex - 1);  // a blank row among them leaves a place unused
  std::size_t cells = 0;
  for (std::size_t at = headerIndex + 1; at < rows.size(); ++at) {
    SheetRow& row = rows[at];
    const std::size_t written = row.cells.back().column + 1;
    if (written > width && wider == WiderRows::Refused) {
      throw ListFileError(fileName, row.row,
                          std::to_string(written) + " fields, but the header names " + std::to_string(width));
    }
    // A row whose only cells are right of the header's is blank to the table.
    if (std::none_of(row.cells.begin(), row.cells.end(), [&](const SheetCell& cell) {
          return cell.column < width && !Trimmed(cell.text).empty();
        })) {
      continue;
    }
    cells += width;
    if (cells > kMaxListCells) {
      throw ListFileError(fileName, row.row, "more than " + std::to_string(kMaxListCells) + " cells");
    }
    std::vector<std::string> dense(width);
    for (SheetCell& cell : row.cells) {
      if (cell.column < width) dense[cell.column] = std::move(cell.text);
    }
    std::vector<SheetCell>().swap(row.cells);  // so that a long list is not held twice
    table.rows.push_back({row.row, std::move(dense)});
  }
  return table;
}

}  // namespace smsdesk::sending
