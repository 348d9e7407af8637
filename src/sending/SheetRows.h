// A table's rows as its file holds them, before its header is known: title rows may stand
// above the header, so the CSV and XLSX readers gather every row and then find the header
// the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "RecipientTable.h"

namespace smsdesk::sending {

struct SheetCell {
  std::size_t column = 0;  // from 0
  std::string text;        // never empty
};

struct SheetRow {
  std::size_t row = 0;
  std::size_t fields = 0;        // how wide the file wrote it: a header this wide names that many
  std::vector<SheetCell> cells;  // those not empty, in column order
};

// A range of cells shown as one, its value in the first: rows as the file counts them,
// columns from 0.
struct SheetMerge {
  std::size_t firstRow = 0;
  std::size_t lastRow = 0;
  std::size_t firstColumn = 0;
  std::size_t lastColumn = 0;
};

// What becomes of a cell right of the header's last column: a CSV row with more fields
// than the header is refused, a sheet's note there is left out (it has no name to use).
enum class WiderRows { Refused, LeftOut };

// The table below the header: the header found as ListLayout says, a header cell merged
// across columns naming each of them, each row as wide as the header. rows holds at least
// one row that is not blank.
RecipientTable TableOfSheet(std::vector<SheetRow> rows, const std::vector<SheetMerge>& merges,
                            const ListLayout& layout, const std::string& fileName, WiderRows wider);

bool LooksLikeMobile(std::string_view value);
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace smsdesk::sending
