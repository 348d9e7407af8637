#include "DeliveryStates.h"
#include "ReportExport.h"

namespace smsdesk::sending {

std::vector<std::string> ReportHeader(const std::vector<std::string>& fieldNames) {
  std::vector<std::string> header{"number"};
  header.insert(header.end(), fieldNames.begin(), fieldNames.end());
  header.insert(header.end(), {"batch id", "state", "meaning", "seen at"});
  return header;
}

std::vector<std::string> ReportRow(std::size_t fieldCount, const ReportLine& line) {
  std::vector<std::string> row{line.number};
  row.insert(row.end(), line.fields.begin(), line.fields.end());
  row.resize(1 + fieldCount);
  row.insert(row.end(), {line.batchId ? std::to_string(*line.batchId) : std::string(),
                         line.state == kNoStateYet ? std::string() : std::to_string(line.state), line.meaning,
                         line.seenAt});
  return row;
}

Sheet ReportSheet(const std::vector<std::string>& fieldNames, const std::vector<ReportLine>& lines) {
  Sheet sheet{ReportHeader(fieldNames), {}};
  for (const ReportLine& line : lines) sheet.rows.push_back(ReportRow(fieldNames.size(), line));
  return sheet;
}

}  // namespace smsdesk::sending
