#include "JournalSchema.h"

#include <string>

namespace smsdesk::sending {

namespace {

// Times are UTC text, "2026-01-31T08:00:00.125Z", so the file reads plainly in sqlite3.
constexpr SchemaStep kSteps[] = {
    {1, R"sql(
CREATE TABLE batches (
  id INTEGER PRIMARY KEY,
  endpoint TEXT NOT NULL,
  user_name TEXT NOT NULL,
  sender TEXT NOT NULL,
  text TEXT NOT NULL,
  flash INTEGER NOT NULL CHECK (flash IN (0, 1)),
  written_utc TEXT NOT NULL,
  written_service_clock TEXT NOT NULL,
  state TEXT NOT NULL
    CHECK (state IN ('sending', 'accepted', 'refused', 'not-sent', 'unknown')),
  batch_id INTEGER,
  code INTEGER,
  detail TEXT NOT NULL DEFAULT '',
  reconciled INTEGER NOT NULL DEFAULT 0,
  checks INTEGER NOT NULL DEFAULT 0,
  updated_utc TEXT NOT NULL,
  owner_process INTEGER NOT NULL
);
CREATE INDEX batches_by_state ON batches (state, id);
CREATE TABLE batch_recipients (
  batch INTEGER NOT NULL REFERENCES batches (id),
  position INTEGER NOT NULL,
  number TEXT NOT NULL,
  PRIMARY KEY (batch, position)
) WITHOUT ROWID;
-- A message id of the service's list belongs to one batch at most.
CREATE TABLE claimed_messages (
  message_id INTEGER PRIMARY KEY,
  batch INTEGER NOT NULL REFERENCES batches (id)
);
)sql"},
};

}  // namespace

std::span<const SchemaStep> SchemaSteps() { return kSteps; }

int LatestSchemaVersion() { return SchemaSteps().back().version; }

int MigrateSchema(SqliteDatabase& database) {
  const int found = static_cast<int>(database.IntegerOf("PRAGMA user_version"));
  for (const SchemaStep& step : SchemaSteps()) {
    if (step.version <= found) continue;
    SqliteTransaction transaction(database);
    if (database.IntegerOf("PRAGMA user_version") >= step.version) continue;  // another program did it
    database.Execute(step.sql);
    database.Execute("PRAGMA user_version = " + std::to_string(step.version));
    transaction.Commit();
  }
  return found;
}

}  // namespace smsdesk::sending
