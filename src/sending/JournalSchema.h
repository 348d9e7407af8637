// The journal's tables, built up step by step: each step takes the file from the version
// before it (PRAGMA user_version) to its own. A later feature adds a step at the end; a step
// once released never changes, so every older file reaches the same tables.
#pragma once

#include <span>

#include "Sqlite.h"

namespace smsdesk::sending {

struct SchemaStep {
  int version;      // user_version after the step
  const char* sql;  // run inside the step's transaction
};

std::span<const SchemaStep> SchemaSteps();

// The version this program's steps reach.
int LatestSchemaVersion();

// Runs the steps the file lacks, each in its own write transaction, re-reading the version
// inside it so two programs opening an old file at once migrate it once. Returns the
// version found before any step, for the caller to refuse one newer than LatestSchemaVersion.
int MigrateSchema(SqliteDatabase& database);

}  // namespace smsdesk::sending
