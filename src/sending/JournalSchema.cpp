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
    // Campaigns: a named plan of batches, each linked to the journal row of its send once it
    // goes; and the numbers that asked to hear nothing more.
    {2, R"sql(
CREATE TABLE campaigns (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  endpoint TEXT NOT NULL,
  user_name TEXT NOT NULL,
  sender TEXT NOT NULL,
  flash INTEGER NOT NULL CHECK (flash IN (0, 1)),
  source TEXT NOT NULL,
  list_rows INTEGER NOT NULL,
  duplicates INTEGER NOT NULL,
  opted_out INTEGER NOT NULL,
  invalid INTEGER NOT NULL,
  created_utc TEXT NOT NULL,
  runner_process INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE campaign_batches (
  campaign INTEGER NOT NULL REFERENCES campaigns (id),
  position INTEGER NOT NULL,
  text TEXT NOT NULL,
  parts INTEGER NOT NULL,
  recipients TEXT NOT NULL,  -- one number a line
  journal_batch INTEGER REFERENCES batches (id),
  PRIMARY KEY (campaign, position)
) WITHOUT ROWID;
CREATE TABLE opt_outs (
  number TEXT PRIMARY KEY,
  added_utc TEXT NOT NULL
) WITHOUT ROWID;
)sql"},
    // Delivery reports: each accepted batch's latest report and each recipient's latest state
    // and when it was seen; and each campaign recipient's columns from its list, for reports
    // and for a campaign made anew from one. Send states stay as they are.
    {3, R"sql(
ALTER TABLE batches ADD COLUMN report_code INTEGER;
ALTER TABLE batches ADD COLUMN report_final INTEGER NOT NULL DEFAULT 0 CHECK (report_final IN (0, 1));
ALTER TABLE batches ADD COLUMN report_checked_utc TEXT;
ALTER TABLE batch_recipients ADD COLUMN delivery_state INTEGER;
ALTER TABLE batch_recipients ADD COLUMN delivery_seen_utc TEXT;
CREATE TABLE campaign_columns (
  campaign INTEGER NOT NULL REFERENCES campaigns (id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (campaign, position)
) WITHOUT ROWID;
CREATE TABLE campaign_recipients (
  campaign INTEGER NOT NULL REFERENCES campaigns (id),
  number TEXT NOT NULL,
  cells TEXT NOT NULL,  -- a JSON array of the row's cells, in the columns' order
  PRIMARY KEY (campaign, number)
) WITHOUT ROWID;
)sql"},
    // One batch id is one batch: two accepted rows of one account and service never share it.
    // Rows that already do (a service that answered two batches with one id) keep it on the
    // first only; the others are maybes again, to be settled from the service's list.
    {4, R"sql(
UPDATE batches
SET state = 'unknown',
    detail = 'batch id ' || batch_id || ' was already given to journal row ' ||
             (SELECT MIN(first.id) FROM batches AS first
              WHERE first.state = 'accepted' AND first.endpoint = batches.endpoint
                AND first.user_name = batches.user_name AND first.batch_id = batches.batch_id) ||
             ', so it is not the service''s answer for this batch',
    batch_id = NULL,
    reconciled = 0,
    updated_utc = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
WHERE state = 'accepted' AND batch_id IS NOT NULL AND EXISTS (
  SELECT 1 FROM batches AS first
  WHERE first.state = 'accepted' AND first.endpoint = batches.endpoint
    AND first.user_name = batches.user_name AND first.batch_id = batches.batch_id
    AND first.id < batches.id);
CREATE UNIQUE INDEX batches_by_accepted_id ON batches (endpoint, user_name, batch_id)
  WHERE state = 'accepted';
)sql"},
    // A campaign cancelled sends no more batches; what it sent stays reportable.
    {5, R"sql(
ALTER TABLE campaigns ADD COLUMN cancelled_utc TEXT;
)sql"},
    // The opt-out list of each account (service and user). The numbers stored before lists
    // were kept per account are kept under no account, and apply to every one.
    {6, R"sql(
CREATE TABLE account_opt_outs (
  endpoint TEXT NOT NULL,
  user_name TEXT NOT NULL,
  number TEXT NOT NULL,
  added_utc TEXT NOT NULL,
  PRIMARY KEY (endpoint, user_name, number)
) WITHOUT ROWID;
INSERT INTO account_opt_outs (endpoint, user_name, number, added_utc)
  SELECT '', '', number, added_utc FROM opt_outs;
DROP TABLE opt_outs;
)sql"},
    // Scheduled campaigns: not before a time, inside a daily window of local hours, given up
    // at an expiry; times in milliseconds since 1970 UTC, hours in minutes past midnight, both
    // read in the zone they were meant in.
    {7, R"sql(
CREATE TABLE campaign_schedules (
  campaign INTEGER PRIMARY KEY REFERENCES campaigns (id),
  time_zone TEXT NOT NULL,
  at_utc_ms INTEGER,
  window_start INTEGER CHECK (window_start BETWEEN 0 AND 1440),
  window_end INTEGER CHECK (window_end BETWEEN 0 AND 1440),
  expire_utc_ms INTEGER,
  expired_utc_ms INTEGER
);
)sql"},
    // The contacts a business sends to, in groups, and its saved message texts. A contact is
    // one normalised mobile number; its further fields keep the columns of the list it came
    // from (a JSON array of [name, value] pairs, in the list's order). Removing a contact or
    // a group removes its memberships and nothing else.
    {8, R"sql(
CREATE TABLE contacts (
  id INTEGER PRIMARY KEY,
  number TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL DEFAULT '',
  fields TEXT NOT NULL DEFAULT '[]',
  source TEXT NOT NULL DEFAULT '',
  added_utc TEXT NOT NULL,
  changed_utc TEXT NOT NULL
);
CREATE TABLE contact_groups (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
-- By contact only: a group's members are read with every contact, and one index less is a
-- quarter less of an import's writing.
CREATE TABLE group_members (
  contact INTEGER NOT NULL REFERENCES contacts (id) ON DELETE CASCADE,
  contact_group INTEGER NOT NULL REFERENCES contact_groups (id) ON DELETE CASCADE,
  PRIMARY KEY (contact, contact_group)
) WITHOUT ROWID;
CREATE TABLE message_templates (
  name TEXT PRIMARY KEY,
  text TEXT NOT NULL,
  changed_utc TEXT NOT NULL
) WITHOUT ROWID;
)sql"},
    // Received messages, each kept once per account by the service's message id (times in
    // milliseconds since 1970 UTC, as the service listed them), with the
    // journal row of the batch it answers (the latest sent to its sender before it); the
    // opt-outs a keyword reply put on a list keep that message's id.
    {9, R"sql(
CREATE TABLE received_messages (
  endpoint TEXT NOT NULL,
  user_name TEXT NOT NULL,
  message_id INTEGER NOT NULL,
  sender TEXT NOT NULL,
  line TEXT NOT NULL,
  text TEXT NOT NULL,
  folded_text TEXT NOT NULL,
  received_utc_ms INTEGER NOT NULL,
  read INTEGER NOT NULL CHECK (read IN (0, 1)),
  answers_batch INTEGER REFERENCES batches (id),
  keyword_opt_out INTEGER NOT NULL DEFAULT 0 CHECK (keyword_opt_out IN (0, 1)),
  synced_utc TEXT NOT NULL,
  PRIMARY KEY (endpoint, user_name, message_id)
) WITHOUT ROWID;
CREATE INDEX received_by_time ON received_messages (endpoint, user_name, received_utc_ms);
CREATE INDEX received_by_sender ON received_messages (endpoint, user_name, sender, received_utc_ms);
CREATE INDEX batch_recipients_by_number ON batch_recipients (number);
CREATE INDEX campaign_batches_by_journal_batch ON campaign_batches (journal_batch);
ALTER TABLE account_opt_outs ADD COLUMN message_id INTEGER;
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
