/*
 * Writes sheets as comma-separated text, to a stream or to a file. CsvWriter does the formatting
 * and puts the header out as it is constructed, so callers add only data rows. CsvFile wraps it
 * around a temporary file, and Finish must be called for the result to reach its real name.
 */
#include <fstream>

#include "CellText.h"
#include "FileReplacement.h"
#include "ReportExport.h"

namespace smsdesk::sending {

namespace {

void WriteCell(std::ostream& out, const std::string& value) {
  // Quoting is decided on the text InertCellText returns, since that is what gets written.
  const std::string cell = InertCellText(value);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    out << cell;
    return;
  }
  out << '"';
  for (const char c : cell) {
    // A quote inside is doubled: say "hi" is written as "say ""hi""".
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

class CsvWriter final : public SheetWriter {
 public:
  CsvWriter(std::ostream& out, const std::vector<std::string>& header) : out_(out) {
    // The UTF-8 byte order mark has to precede everything else; spreadsheet programs use it to
    // recognise the encoding.
    out_ << "\xEF\xBB\xBF";
    Row(header);
  }
  void Row(const std::vector<std::string>& cells) override { WriteRow(out_, cells); }
  void Finish() override { out_.flush(); }

 private:
  // Not owned: the stream must outlive the writer.
  std::ostream& out_;
};

// Written beside its place and renamed into it at Finish, so the file appears whole.
class CsvFile final : public SheetWriter {
 public:
  CsvFile(const std::filesystem::path& file, const std::vector<std::string>& header)
      : file_(file),
        replacement_(file),
        out_(replacement_.TemporaryPath(), std::ios::binary | std::ios::trunc),
        writer_(out_, header) {}
  void Row(const std::vector<std::string>& cells) override { writer_.Row(cells); }
  void Finish() override {
    // Closing pushes out what is still buffered, so a full disk may show only now. The stream also
    // remembers earlier failures, including a failed open, so this one check before Commit covers
    // them all.
    out_.close();
    if (!out_) throw ExportError("cannot write " + file_.string());
    replacement_.Commit();
  }

 private:
  std::filesystem::path file_;
  // Members are built in this order and need it: the replacement supplies the path out_ opens, and
  // writer_ writes the header to out_ at once.
  FileReplacement replacement_;
  std::ofstream out_;
  CsvWriter writer_;
};

}  // namespace

std::unique_ptr<SheetWriter> CsvStreamWriter(std::ostream& out, const std::vector<std::string>& header) {
  return std::make_unique<CsvWriter>(out, header);
}

std::unique_ptr<SheetWriter> CsvFileWriter(const std::filesystem::path& file, const std::vector<std::string>& header) {
  return std::make_unique<CsvFile>(file, header);
}

void WriteCsv(std::ostream& out, const Sheet& sheet) {
  CsvWriter writer(out, sheet.header);
  for (const auto& row : sheet.rows) writer.Row(row);
}

void WriteCsvFile(const std::filesystem::path& file, const Sheet& sheet) {
  CsvFile writer(file, sheet.header);
  for (const auto& row : sheet.rows) writer.Row(row);
  writer.Finish();
}

}  // namespace smsdesk::sending
