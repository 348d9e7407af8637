// Work on the journal's file from code beside the journal's own calls: an SQLite error
// becomes a JournalError that names the file, as the journal's own calls do.
#pragma once

#include <smsdesk/SendJournal.h>

#include "Sqlite.h"

namespace smsdesk::sending {

// Why an SQLite error leaves the journal unusable, in the words every journal failure uses.
std::string JournalFailureReason(const SqliteError& error, const JournalOptions& options);

template <typename Work>
auto Guarded(SendJournal& journal, Work&& work) {
  try {
    return work(journal.Database());
  } catch (const SqliteError& error) {
    throw JournalError(journal.File(), JournalFailureReason(error, journal.Options()));
  }
}

}  // namespace smsdesk::sending
