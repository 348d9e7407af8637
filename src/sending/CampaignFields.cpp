/*
 * Keeps the list columns of a campaign's recipients beside the campaign, so that each number's
 * cells can be found later. PlanFields matches the planned numbers to rows of the table without
 * copying cells; FieldsOfPlan makes an owned copy of that. WriteCampaignFields stores either form,
 * with the cells of one recipient as a JSON array, and the reading functions turn it back into
 * columns and cells.
 */
#include "CampaignFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "CampaignFieldsWriting.h"
#include "CellText.h"
#include "JournalGuard.h"
#include "RecipientList.h"

namespace smsdesk::sending {

PlanFields::PlanFields(const RecipientTable& table, const std::optional<std::string>& column,
                       const std::string& fileName, const CampaignPlan& plan)
    : table_(table) {
  // A table without a header has no named columns, so no numbers are gathered and no fields
  // result.
  if (table.header.empty()) return;
  const std::size_t numberColumn = NumberColumn(table, column, fileName);
  for (const PlannedBatch& batch : plan.batches) {
    // Only pointers are kept, so the plan's batches must stay alive and unchanged while this
    // object is used.
    for (const std::string& number : batch.recipients) numbers_.push_back(&number);
  }
  const auto less = [](const std::string* a, const std::string* b) { return *a < *b; };
  // Sorted for the binary search below, and compared by text rather than by address, so that a
  // number planned twice leaves one entry. rows_ runs parallel to numbers_ and must be sized after
  // the duplicates are gone.
  std::sort(numbers_.begin(), numbers_.end(), less);
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end(),
                             [](const std::string* a, const std::string* b) { return *a == *b; }),
                 numbers_.end());
  numbers_.shrink_to_fit();
  rows_.assign(numbers_.size(), kNoRow);
  // A row left out for a value it lacks was not the one planned: a later row of its number,
  // whose text was sent, gives the fields. Both go in the list's order.
  std::size_t leftOut = 0;
  // Walks the table and the left-out rows side by side. If row 3 is left out and rows 3 and 8 have
  // the same number, row 3 is passed over and row 8 gives the fields.
  for (std::size_t at = 0; at < table.rows.size(); ++at) {
    while (leftOut < plan.incomplete.size() && plan.incomplete[leftOut].row < table.rows[at].row) ++leftOut;
    if (leftOut < plan.incomplete.size() && plan.incomplete[leftOut].row == table.rows[at].row) continue;
    const std::vector<std::string>& cells = table.rows[at].cells;
    // A row too short to reach the number column has no number to match.
    if (numberColumn >= cells.size()) continue;
    // Brought to the normal form before the search, since the search compares the texts exactly.
    const std::string number = sms::NormaliseRecipient(Trimmed(cells[numberColumn]));
    const auto found = std::lower_bound(numbers_.begin(), numbers_.end(), &number, less);
    if (found == numbers_.end() || **found != number) continue;
    std::size_t& row = rows_[static_cast<std::size_t>(found - numbers_.begin())];
    // The first usable row of a number wins; later ones are ignored.
    if (row == kNoRow) row = at;
  }
}

CampaignFields FieldsOfPlan(const RecipientTable& table, const std::optional<std::string>& column,
                            const std::string& fileName, const CampaignPlan& plan) {
  CampaignFields fields{table.header, {}};
  PlanFields(table, column, fileName, plan).ForEach([&](const std::string& number, const std::vector<std::string>& cells) {
    // numbers_ is sorted, so when the numbers come in that order each belongs at the end of the
    // map and the hint saves a search. A wrong hint would cost time, not correctness.
    fields.cellsByNumber.emplace_hint(fields.cellsByNumber.end(), number, cells);
  });
  return fields;
}

namespace {

// The columns written at once, then each recipient's cells as they come.
class FieldWriter {
 public:
  // Writes the columns straight away, each with its position, because the cells are stored without
  // names and only that order ties them together. The recipient statement is prepared once and
  // used again for each number.
  FieldWriter(SqliteDatabase& database, std::int64_t campaign, const std::vector<std::string>& columns)
      : campaign_(campaign),
        recipient_(database.Prepare("INSERT INTO campaign_recipients (campaign, number, cells) VALUES (?, ?, ?)")) {
    SqliteStatement column =
        database.Prepare("INSERT INTO campaign_columns (campaign, position, name) VALUES (?, ?, ?)");
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // SQLite takes new values only after a statement that has been stepped is reset.
      column.Reset();
      Bind(column, campaign, i, columns[i]).Step();
    }
  }

  void operator()(const std::string& number, const std::vector<std::string>& cells) {
    recipient_.Reset();
    // Bytes that are not valid UTF-8 are replaced in the stored text; the default handler would
    // throw and stop the writing of the campaign.
    Bind(recipient_, campaign_, number,
         nlohmann::json(cells).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .Step();
  }

 private:
  std::int64_t campaign_;
  SqliteStatement recipient_;
};

}  // namespace

void WriteCampaignFields(SqliteDatabase& database, std::int64_t campaign, const CampaignFields& fields) {
  FieldWriter write(database, campaign, fields.columns);
  for (const auto& [number, cells] : fields.cellsByNumber) write(number, cells);
}

// Writes from the matched table rows directly, without first building the map that the other
// overload takes.
void WriteCampaignFields(SqliteDatabase& database, std::int64_t campaign, const PlanFields& fields) {
  FieldWriter write(database, campaign, fields.Columns());
  fields.ForEach(write);
}

namespace {

std::vector<std::string> CellsOfJson(const std::string& text) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which is no array
  // and so yields no cells.
  const nlohmann::json cells = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> values;
  if (cells.is_array()) {
    // A cell that is not a string becomes empty instead of being dropped, so the later cells keep
    // their columns: ["a", 5, "b"] gives "a", "" and "b".
    for (const auto& cell : cells) values.push_back(cell.is_string() ? cell.get<std::string>() : "");
  }
  return values;
}

}  // namespace

std::vector<std::string> CampaignColumnsOf(SendJournal& journal, std::int64_t campaign) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    std::vector<std::string> columns;
    // The order by position is what makes the names line up with the cells of each recipient.
    SqliteStatement query = database.Prepare("SELECT name FROM campaign_columns WHERE campaign = ? ORDER BY position");
    Bind(query, campaign);
    while (query.Step()) columns.push_back(query.Text(0));
    return columns;
  });
}

CampaignFields CampaignFieldsOf(SendJournal& journal, std::int64_t campaign) {
  CampaignFields fields{CampaignColumnsOf(journal, campaign), {}};
  Guarded(journal, [&](SqliteDatabase& database) {
    SqliteStatement recipients = database.Prepare("SELECT number, cells FROM campaign_recipients WHERE campaign = ?");
    Bind(recipients, campaign);
    while (recipients.Step()) fields.cellsByNumber[recipients.Text(0)] = CellsOfJson(recipients.Text(1));
  });
  return fields;
}

// Reads one recipient's cells without loading the whole campaign. The number is compared exactly,
// so it must be in the form it was stored in; an unknown number gives an empty list.
std::vector<std::string> CampaignFieldLookup::CellsOf(const std::string& number) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    KeptStatement query = database.Kept("SELECT cells FROM campaign_recipients WHERE campaign = ? AND number = ?");
    if (!Bind(query, campaign_, number).Step()) return std::vector<std::string>{};
    return CellsOfJson(query->Text(0));
  });
}

}  // namespace smsdesk::sending
