#include "DeliveryStates.h"
#include "ReportExport.h"

namespace smsdesk::sending {

Sheet ReportSheet(const std::vector<std::string>& fieldNames, const std::vector<ReportLine>& lines) {
  Sheet sheet;
  sheet.header.push_back("number");
  sheet.header.insert(sheet.header.end(), fieldNames.begin(), fieldNames.end());
  sheet.header.insert(sheet.header.end(), {"batch id", "state", "meaning", "seen at"});
  for (const ReportLine& line : lines) {
    std::vector<std::string> row{line.number};
    row.insert(row.end(), line.fields.begin(), line.fields.end());
    // A line with fewer fields than the file has columns still keeps its later cells in place.
    row.resize(1 + fieldNames.size());
    row.insert(row.end(), {line.batchId ? std::to_string(*line.batchId) : std::string(),
                           line.state == kNoStateYet ? std::string() : std::to_string(line.state),
                           line.meaning, line.seenAt});
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

}  // namespace smsdesk::sending
