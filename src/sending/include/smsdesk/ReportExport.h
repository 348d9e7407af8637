// A delivery report as a table for other programs: CSV and XLSX files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeliveryStates.h"

namespace smsdesk::sending {

// A header row and the rows under it, every cell a UTF-8 text.
struct Sheet {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// One recipient's line of a report. state is kNoStateYet while its batch has no report.
struct ReportLine {
  std::string number;
  std::vector<std::string> fields;  // the recipient's columns from the campaign's file
  std::optional<std::int32_t> batchId;  // none: its batch was not accepted
  DeliveryState state = 0;
  std::string meaning;
  std::string seenAt;
};

// Columns: number, the file's own columns, batch id, state, meaning, seen at.
Sheet ReportSheet(const std::vector<std::string>& fieldNames, const std::vector<ReportLine>& lines);
std::vector<std::string> ReportHeader(const std::vector<std::string>& fieldNames);
// A line with fewer fields than the file has columns still keeps its later cells in place.
std::vector<std::string> ReportRow(std::size_t fieldCount, const ReportLine& line);

// A file that could not be written, with the reason, for the user.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-8 with a byte order mark, so spreadsheet programs read Persian right; CR LF line ends
// and quotes where a cell needs them (RFC 4180).
void WriteCsv(std::ostream& out, const Sheet& sheet);

// Each file appears whole or not at all: written beside its place, then renamed into it.
void WriteCsvFile(const std::filesystem::path& file, const Sheet& sheet);
// One right-to-left worksheet, its header row frozen, each column as wide as its cells.
void WriteXlsxFile(const std::filesystem::path& file, const Sheet& sheet);

// The same files written a row at a time as the rows come, so a sheet of any length holds
// one row in memory (an XLSX's rows go to a temporary file, libxlsxwriter's constant memory
// mode). The header is the first row. Finish ends the file; a writer dropped unfinished
// leaves no file. Throws ExportError.
class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  virtual void Row(const std::vector<std::string>& cells) = 0;
  virtual void Finish() = 0;
};

std::unique_ptr<SheetWriter> CsvStreamWriter(std::ostream& out, const std::vector<std::string>& header);
std::unique_ptr<SheetWriter> CsvFileWriter(const std::filesystem::path& file, const std::vector<std::string>& header);
std::unique_ptr<SheetWriter> XlsxFileWriter(const std::filesystem::path& file, const std::vector<std::string>& header);

}  // namespace smsdesk::sending
