// Each campaign recipient's columns from the list it was made from, kept in the journal's
// file, so that a report shows them and a campaign made anew from a report keeps them.
#pragma once

#include <cstddef>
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

// The cells of the row each recipient of the plan came from (its first row not left out), found in the
// list and read from it only as they are written, so that a long list's cells are not held
// twice. It points into table and plan, which must outlive it. column and fileName as
// MakePlan took them.
class PlanFields {
 public:
  PlanFields(const RecipientTable& table, const std::optional<std::string>& column, const std::string& fileName,
             const CampaignPlan& plan);

  const std::vector<std::string>& Columns() const { return table_.header; }
  // visit(number, cells) for each recipient with a row, in the numbers' order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (std::size_t at = 0; at < numbers_.size(); ++at) {
      if (rows_[at] != kNoRow) visit(*numbers_[at], table_.rows[rows_[at]].cells);
    }
  }

 private:
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  const RecipientTable& table_;
  std::vector<const std::string*> numbers_;  // the plan's, each once, in order
  std::vector<std::size_t> rows_;            // each one's first row in table_.rows
};

// The same gathered, by the number as the plan holds it.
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
