#include "RecipientTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "CellText.h"
#include "RecipientList.h"
#include "SheetRows.h"
#include "Utf16Text.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

std::string ErrorText(const std::string& file, const std::optional<std::size_t>& row,
                      const std::string& reason) {
  return file + ": " + (row ? "row " + std::to_string(*row) + ": " : std::string()) + reason;
}

// A header's names for a refusal, each cut short: a cell may hold a whole paragraph.
constexpr std::size_t kMostCharactersOfAName = 64;

std::string HeaderNames(const std::vector<std::string>& header) {
  std::string names;
  for (const std::string& name : header) {
    names += (names.empty() ? "" : ", ") + sms::ClippedUtf8(name, kMostCharactersOfAName);
  }
  return names.empty() ? "(none)" : names;
}

std::string TheHeader(const RecipientTable& table) {
  return table.headerRow > 1 ? "the header, row " + std::to_string(table.headerRow) + "," : "the header";
}

}  // namespace

ListFileError::ListFileError(const std::string& file, std::optional<std::size_t> row,
                             const std::string& reason)
    : std::runtime_error(ErrorText(file, row, reason)), row_(row) {}

namespace {

// The file's bytes, within kMaxListFileBytes.
std::string ListFileBytes(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ListFileError(name, std::nullopt, std::string("cannot be opened: ") + std::strerror(errno));
  std::string bytes;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxListFileBytes) {
      throw ListFileError(name, std::nullopt,
                          "larger than " + std::to_string(kMaxListFileBytes >> 20) + " MiB");
    }
  }
  if (in.bad()) throw ListFileError(name, std::nullopt, "cannot be read");
  return bytes;
}

}  // namespace

std::vector<std::string> ListFileSheets(const std::filesystem::path& file) {
  return ReadXlsxSheetNames(ListFileBytes(file), file.string());
}

RecipientTable ReadListFile(const std::filesystem::path& file, ListFormat format, const ListLayout& layout) {
  const std::string name = file.string();
  std::string bytes = ListFileBytes(file);
  if (format != ListFormat::Xlsx) {
    // Spreadsheets save "Unicode text" as UTF-16 with its byte order mark.
    try {
      if (std::optional<std::string> text = sms::Utf16FileText(bytes)) bytes = std::move(*text);
    } catch (const sms::Utf16Error& error) {
      throw ListFileError(name, std::nullopt, error.what());
    }
  }
  switch (format) {
    case ListFormat::PlainText: return ReadTextList(bytes, name);
    case ListFormat::Csv: return ReadCsvList(bytes, name, layout);
    case ListFormat::Xlsx: return ReadXlsxList(bytes, name, layout);
  }
  return {};
}

std::size_t NumberColumn(const RecipientTable& table, const std::optional<std::string>& column,
                         const std::string& fileName) {
  if (table.header.empty()) return 0;
  if (column) {
    const std::string wanted = Trimmed(*column);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
    if (error == std::errc() && end == wanted.data() + wanted.size()) {
      if (index >= 1 && index <= table.header.size()) return index - 1;
      throw ListFileError(fileName, std::nullopt,
                          "there is no column " + wanted + ": " + TheHeader(table) + " has " +
                              std::to_string(table.header.size()));
    }
    for (const bool anyCase : {false, true}) {
      for (std::size_t at = 0; at < table.header.size(); ++at) {
        const std::string name = Trimmed(table.header[at]);
        if (anyCase ? SameIgnoringAsciiCase(name, wanted) : name == wanted) return at;
      }
    }
    throw ListFileError(fileName, std::nullopt,
                        "no column is named \"" + sms::ClippedUtf8(wanted, kMostCharactersOfAName) + "\"; " +
                            TheHeader(table) + " has " + HeaderNames(table.header));
  }
  for (std::size_t at = 0; at < table.header.size(); ++at) {
    std::size_t filled = 0;
    std::size_t numbers = 0;
    for (const TableRow& row : table.rows) {
      if (at >= row.cells.size() || Trimmed(row.cells[at]).empty()) continue;
      ++filled;
      if (LooksLikeMobile(row.cells[at])) ++numbers;
    }
    if (filled > 0 && numbers * 2 >= filled) return at;
  }
  throw ListFileError(fileName, std::nullopt,
                      "no column holds mostly mobile numbers; choose one with --column, or the header's row "
                      "with --header-row (" + TheHeader(table) + " has " + HeaderNames(table.header) + ")");
}

}  // namespace smsdesk::sending
