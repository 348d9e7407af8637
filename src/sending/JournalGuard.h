// Work on the journal's file from code beside the journal's own calls: an SQLite error
// becomes a JournalError that names the file, as the journal's own calls do.
#pragma once

#include <smsdesk/SendJournal.h>

#include "Sqlite.h"

namespace smsdesk::sending {

template <typename Work>
auto Guarded(SendJournal& journal, Work&& work) {
  try {
    return work(journal.Database());
  } catch (const SqliteError& error) {
    throw JournalError(journal.File(), error.what());
  }
}

}  // namespace smsdesk::sending
