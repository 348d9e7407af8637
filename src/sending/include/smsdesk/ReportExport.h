// A delivery report as a table for other programs: CSV and XLSX files.
#pragma once

#include <cstdint>
#include <filesystem>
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

}  // namespace smsdesk::sending
