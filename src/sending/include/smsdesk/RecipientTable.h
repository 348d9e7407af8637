// A recipient list read from a file: its header (the names merge fields use) and its rows,
// each with the row number the file's reader would look for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace smsdesk::sending {

struct TableRow {
  std::size_t row = 0;  // 1 is the header in a table that has one; a line in a plain list
  std::vector<std::string> cells;

  friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct RecipientTable {
  std::vector<std::string> header;  // empty for a plain list
  std::vector<TableRow> rows;       // below the header; rows above it (titles) are left out
  std::size_t duplicatesInRows = 0;  // numbers a plain list's line held twice, already left out
  std::size_t headerRow = 0;        // the row the header was found in; 0 for a plain list
};

// How to find a table's header. By default it is the row above the first number that names
// the numbers' column, so that a sheet's title rows above it are passed over.
struct ListLayout {
  std::optional<std::string> sheet;      // a workbook's sheet; the first without it
  std::optional<std::size_t> headerRow;  // the file's row N is the header
  std::optional<std::string> column;     // as NumberColumn takes it: a header name is looked for
};

// What any list may hold, so that no file can take the memory of the machine.
inline constexpr std::size_t kMaxListFileBytes = 64u << 20;
inline constexpr std::size_t kMaxListCells = 1u << 20;

// A list that cannot be read. what() is "FILE: row N: reason" (or "FILE: reason").
class ListFileError : public std::runtime_error {
 public:
  ListFileError(const std::string& file, std::optional<std::size_t> row, const std::string& reason);
  const std::optional<std::size_t>& Row() const { return row_; }

 private:
  std::optional<std::size_t> row_;
};

enum class ListFormat { PlainText, Csv, Xlsx };

// The readers take the file's bytes and the name to give in a refusal.
RecipientTable ReadTextList(std::string_view bytes, const std::string& fileName);
RecipientTable ReadCsvList(std::string_view bytes, const std::string& fileName, const ListLayout& layout = {});
RecipientTable ReadXlsxList(std::string_view bytes, const std::string& fileName, const ListLayout& layout = {});

// A workbook's sheet names, in its order (what ListLayout::sheet takes).
std::vector<std::string> ReadXlsxSheetNames(std::string_view bytes, const std::string& fileName);
std::vector<std::string> ListFileSheets(const std::filesystem::path& file);  // of an .xlsx file

// Reads the file ("-" is not a file here) within kMaxListFileBytes and hands it to its reader.
RecipientTable ReadListFile(const std::filesystem::path& file, ListFormat format, const ListLayout& layout = {});

// The column of the numbers: `column` is a header name or a 1-based index; without it, the
// first column whose values mostly look like mobile numbers. A plain list's is column 0.
std::size_t NumberColumn(const RecipientTable& table, const std::optional<std::string>& column,
                         const std::string& fileName);

}  // namespace smsdesk::sending
