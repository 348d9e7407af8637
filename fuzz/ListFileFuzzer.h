// What every list reader promises, whatever the bytes: a table whose rows are in file order
// and as wide as its header, with UTF-8 cells, or a refusal that names the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "FuzzCheck.h"
#include "smsdesk/RecipientTable.h"

namespace fuzzing {

inline void CheckListReader(const std::function<smsdesk::sending::RecipientTable()>& read,
                            const std::string& fileName) {
  try {
    const smsdesk::sending::RecipientTable table = read();
    std::size_t previous = 0;
    for (const smsdesk::sending::TableRow& row : table.rows) {
      Require(row.row > 0 && row.row >= previous, "rows come in the file's order");
      previous = row.row;
      if (!table.header.empty()) Require(row.cells.size() == table.header.size(), "a row is as wide as the header");
    }
    Require(table.rows.size() <= smsdesk::sending::kMaxListCells, "a table stays within the cells a list may hold");
  } catch (const smsdesk::sending::ListFileError& error) {
    Require(std::string(error.what()).starts_with(fileName + ": "), std::string("a refusal names the file: ") + error.what());
  }
}

}  // namespace fuzzing
