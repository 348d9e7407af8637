#include "DeliveryRecords.h"

#include <deque>
#include <map>

#include "JournalGuard.h"
#include "JournalTime.h"
#include "Sqlite.h"

namespace smsdesk::sending {

namespace {

void RecordIn(SqliteDatabase& database, std::int64_t row, const BatchDelivery& report, const std::string& seenText) {
  KeptStatement batch = database.Kept(
      "UPDATE batches SET report_code = ?, report_final = ?, report_checked_utc = ? WHERE id = ?");
  Bind(batch, report.code, report.Final(), seenText, row).Step();

  // A number stands once in a batch as sent; should it stand twice, each report entry
  // takes the next place that holds it.
  std::map<std::string, std::deque<std::int64_t>, std::less<>> places;
  KeptStatement positions =
      database.Kept("SELECT position, number FROM batch_recipients WHERE batch = ? ORDER BY position");
  Bind(positions, row);
  while (positions->Step()) places[positions->Text(1)].push_back(positions->Integer(0));

  KeptStatement update = database.Kept(
      "UPDATE batch_recipients SET delivery_state = ?, delivery_seen_utc = ? "
      "WHERE batch = ? AND position = ?");
  for (const RecipientDelivery& recipient : report.recipients) {
    const auto found = places.find(recipient.number);
    if (found == places.end() || found->second.empty()) continue;
    update->Reset();
    Bind(update, recipient.state, seenText, row, found->second.front()).Step();
    found->second.pop_front();
  }
}

}  // namespace

void RecordDelivery(SendJournal& journal, std::int64_t row, const BatchDelivery& report, UtcTime seen) {
  RecordDeliveries(journal, {{row, report}}, seen);
}

void RecordDeliveries(SendJournal& journal, const std::vector<std::pair<std::int64_t, BatchDelivery>>& reports,
                      UtcTime seen) {
  Guarded(journal, [&](SqliteDatabase& database) {
    const std::string seenText = UtcText(seen);
    SqliteTransaction transaction(database);
    for (const auto& [row, report] : reports) RecordIn(database, row, report, seenText);
    transaction.Commit();
  });
}

bool IsReportFinal(SendJournal& journal, std::int64_t row) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    KeptStatement query = database.Kept("SELECT report_final FROM batches WHERE id = ?");
    return Bind(query, row).Step() && query->Integer(0) != 0;
  });
}

RecordedDelivery RecordedDeliveryOf(SendJournal& journal, std::int64_t row) {
  return Guarded(journal, [&](SqliteDatabase& database) {
    RecordedDelivery recorded;
    {
      KeptStatement batch =
          database.Kept("SELECT report_code, report_final, report_checked_utc FROM batches WHERE id = ?");
      if (Bind(batch, row).Step()) {
        if (const auto code = batch->OptionalInteger(0)) recorded.code = static_cast<std::int32_t>(*code);
        recorded.final = batch->Integer(1) != 0;
        recorded.checkedUtc = ParseUtcText(batch->Text(2));
      }
    }
    KeptStatement kept = database.Kept(
        "SELECT position, number, delivery_state, delivery_seen_utc FROM batch_recipients "
        "WHERE batch = ? ORDER BY position");
    SqliteStatement& recipients = Bind(kept, row);
    while (recipients.Step()) {
      RecordedRecipient recipient;
      recipient.position = recipients.Integer(0);
      recipient.number = recipients.Text(1);
      if (const auto state = recipients.OptionalInteger(2)) recipient.state = *state;
      recipient.seenUtc = ParseUtcText(recipients.Text(3));
      recorded.recipients.push_back(std::move(recipient));
    }
    return recorded;
  });
}

}  // namespace smsdesk::sending
