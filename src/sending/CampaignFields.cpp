#include "CampaignFields.h"

#include <nlohmann/json.hpp>

#include <set>

#include "CampaignFieldsWriting.h"
#include "CellText.h"
#include "JournalGuard.h"
#include "RecipientList.h"

namespace smsdesk::sending {

CampaignFields FieldsOfPlan(const RecipientTable& table, const std::optional<std::string>& column,
                            const std::string& fileName, const CampaignPlan& plan) {
  std::set<std::string> planned;
  for (const PlannedBatch& batch : plan.batches) planned.insert(batch.recipients.begin(), batch.recipients.end());
  CampaignFields fields{table.header, {}};
  if (table.header.empty()) return fields;
  const std::size_t numberColumn = NumberColumn(table, column, fileName);
  for (const TableRow& row : table.rows) {
    if (numberColumn >= row.cells.size()) continue;
    const std::string number = sms::NormaliseRecipient(Trimmed(row.cells[numberColumn]));
    if (planned.contains(number)) fields.cellsByNumber.try_emplace(number, row.cells);
  }
  return fields;
}

void WriteCampaignFields(SqliteDatabase& database, std::int64_t campaign, const CampaignFields& fields) {
  SqliteStatement column =
      database.Prepare("INSERT INTO campaign_columns (campaign, position, name) VALUES (?, ?, ?)");
  for (std::size_t i = 0; i < fields.columns.size(); ++i) {
    column.Reset();
    Bind(column, campaign, i, fields.columns[i]).Step();
  }
  SqliteStatement recipient =
      database.Prepare("INSERT INTO campaign_recipients (campaign, number, cells) VALUES (?, ?, ?)");
  for (const auto& [number, cells] : fields.cellsByNumber) {
    recipient.Reset();
    Bind(recipient, campaign, number,
         nlohmann::json(cells).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .Step();
  }
}

namespace {

std::vector<std::string> CellsOfJson(const std::string& text) {
  const nlohmann::json cells = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> values;
  if (cells.is_array()) {
    for (const auto& cell : cells) values.push_back(cell.is_string() ? cell.get<std::string>() : "");
  }
  return values;
}

}  // namespace

std::vector<std::string> CampaignColumnsOf(SendJournal& journal, std::int64_t campaign) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    std::vector<std::string> columns;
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

std::vector<std::string> CampaignFieldLookup::CellsOf(const std::string& number) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    KeptStatement query = database.Kept("SELECT cells FROM campaign_recipients WHERE campaign = ? AND number = ?");
    if (!Bind(query, campaign_, number).Step()) return std::vector<std::string>{};
    return CellsOfJson(query->Text(0));
  });
}

}  // namespace smsdesk::sending
