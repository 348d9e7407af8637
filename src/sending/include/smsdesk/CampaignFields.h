// Each campaign recipient's columns from the list it was made from, kept in the journal's
// file, so that a report shows them and a campaign made anew from a report keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

struct CampaignFields {
  std::vector<std::string> columns;  // the list's header; empty for a plain list
  std::map<std::string, std::vector<std::string>> cellsByNumber;
};

// The cells of the row each recipient of the plan came from (its first row), by the number
// as the plan holds it. column and fileName as MakePlan took them.
CampaignFields FieldsOfPlan(const RecipientTable& table, const std::optional<std::string>& column,
                            const std::string& fileName, const CampaignPlan& plan);

// Throws JournalError. (CampaignStore::Create stores them with their campaign.)
CampaignFields CampaignFieldsOf(SendJournal& journal, std::int64_t campaign);
std::vector<std::string> CampaignColumnsOf(SendJournal& journal, std::int64_t campaign);

// One recipient's cells at a time, for reading a long campaign without holding them all.
class CampaignFieldLookup {
 public:
  CampaignFieldLookup(SendJournal& journal, std::int64_t campaign) : journal_(journal), campaign_(campaign) {}
  // Empty when the number has none. Throws JournalError.
  std::vector<std::string> CellsOf(const std::string& number);

 private:
  SendJournal& journal_;
  std::int64_t campaign_;
};

}  // namespace smsdesk::sending
