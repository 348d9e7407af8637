#include <fstream>

#include "CellText.h"
#include "FileReplacement.h"
#include "ReportExport.h"

namespace smsdesk::sending {

namespace {

void WriteCell(std::ostream& out, const std::string& value) {
  const std::string cell = InertCellText(value);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    out << cell;
    return;
  }
  out << '"';
  for (const char c : cell) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void WriteRow(std::ostream& out, const std::vector<std::string>& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out << ',';
    WriteCell(out, row[i]);
  }
  out << "\r\n";
}

}  // namespace

void WriteCsv(std::ostream& out, const Sheet& sheet) {
  out << "\xEF\xBB\xBF";
  WriteRow(out, sheet.header);
  for (const auto& row : sheet.rows) WriteRow(out, row);
}

void WriteCsvFile(const std::filesystem::path& file, const Sheet& sheet) {
  FileReplacement replacement(file);
  {
    std::ofstream out(replacement.TemporaryPath(), std::ios::binary | std::ios::trunc);
    WriteCsv(out, sheet);
    out.close();
    if (!out) throw ExportError("cannot write " + file.string());
  }
  replacement.Commit();
}

}  // namespace smsdesk::sending
