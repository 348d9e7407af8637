// A campaign report's recipients kept as a group: the ones it did not reach, to be sent to
// again another day or by another line.
#include <algorithm>

#include "CellText.h"
#include "ContactsDesk.h"
#include "DeliveryStates.h"
#include "RecipientList.h"

namespace smsdesk::sending {

namespace {

bool InChosenState(std::int32_t state, const std::optional<std::set<std::int32_t>>& states) {
  if (!IsFinalState(state)) return false;
  return states ? states->contains(state) : ProgressOf(state) == DeliveryProgress::NotDelivered;
}

// The list's column that held each recipient's number: it is the contact's number, not a
// field of it.
std::optional<std::size_t> NumberColumnOf(const std::vector<const ReportRecipient*>& recipients, std::size_t columns) {
  for (std::size_t column = 0; column < columns; ++column) {
    if (std::all_of(recipients.begin(), recipients.end(), [&](const ReportRecipient* r) {
          return column < r->fields.size() && sms::NormaliseRecipient(Trimmed(r->fields[column])) == r->number;
        })) {
      return column;
    }
  }
  return std::nullopt;
}

}  // namespace

ImportResult ContactsDesk::SaveReportGroup(const CampaignReport& report,
                                           const std::optional<std::set<std::int32_t>>& states,
                                           const std::string& group) {
  std::vector<const ReportRecipient*> chosen;
  for (const ReportRecipient& recipient : report.recipients) {
    if (InChosenState(recipient.state, states)) chosen.push_back(&recipient);
  }
  if (chosen.empty()) {
    throw ContactError("no recipient of " + report.campaign.name + " is in " +
                       (states ? "one of those states" : "a final state other than delivered"));
  }
  const std::optional<std::size_t> numberColumn = NumberColumnOf(chosen, report.columns.size());
  RecipientTable table;
  table.header = {"number"};
  for (std::size_t column = 0; column < report.columns.size(); ++column) {
    if (column != numberColumn) table.header.push_back(report.columns[column]);
  }
  for (const ReportRecipient* recipient : chosen) {
    std::vector<std::string> cells{recipient->number};
    for (std::size_t column = 0; column < report.columns.size(); ++column) {
      if (column != numberColumn) cells.push_back(column < recipient->fields.size() ? recipient->fields[column] : "");
    }
    table.rows.push_back({table.rows.size() + 2, std::move(cells)});
  }
  ImportOptions options;
  options.column = "1";
  options.groups = {group};
  options.source = "report of " + report.campaign.name;
  return Import(table, options.source, options);
}

}  // namespace smsdesk::sending
