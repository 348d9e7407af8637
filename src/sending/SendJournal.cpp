#include "SendJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "JournalGuard.h"
#include "JournalFileCheck.h"
#include "JournalSchema.h"
#include "JournalTime.h"
#include "Sqlite.h"

namespace smsdesk::sending {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<BatchState, std::string_view>, 5> kStateNames{{
    {BatchState::Sending, "sending"},
    {BatchState::Accepted, "accepted"},
    {BatchState::Refused, "refused"},
    {BatchState::NotSent, "not-sent"},
    {BatchState::Unknown, "unknown"},
}};

std::string Seconds(std::chrono::milliseconds wait) {
  const auto tenths = wait.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace

std::string JournalFailureReason(const SqliteError& error, const JournalOptions& options) {
  if (error.IsBusy()) {
    return "it is locked by another program (waited " + Seconds(options.busyTimeout) + ")";
  }
  if (error.IsNotADatabase()) {
    return "it is damaged or is not a send journal (" + std::string(error.what()) +
           "); it is left as it is";
  }
  switch (error.Code()) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return "it cannot be written (" + std::string(error.what()) + ")";
    default:
      return error.what();
  }
}

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Two programs opening a new file at once both switch it to WAL; SQLite answers one of them
// busy at once instead of waiting (each holds what the other needs), so that one asks again.
std::string SwitchToWal(SqliteDatabase& database, std::chrono::milliseconds busyTimeout) {
  const auto giveUp = std::chrono::steady_clock::now() + busyTimeout;
  for (;;) {
    try {
      return database.TextOf("PRAGMA journal_mode = WAL");
    } catch (const SqliteError& error) {
      if (!error.IsBusy() || std::chrono::steady_clock::now() >= giveUp) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// Made by us with 0600 before SQLite opens it, so the umask never widens it.
void CreatePrivateFile(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    ::close(descriptor);
    return;
  }
  if (errno == EEXIST) return;  // another program made it meanwhile
  throw JournalError(file, "it cannot be made (" + ErrnoText(errno) + ")");
}

void PrepareFolder(const fs::path& folder, const fs::path& file) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) throw JournalError(file, "its folder cannot be made (" + error.message() + ")");
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  if (!fs::is_directory(folder, error)) throw JournalError(file, "its folder is not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw JournalError(file, "its folder cannot be written (" + ErrnoText(errno) + ")");
  }
}

constexpr char kBatchColumns[] =
    "id, endpoint, user_name, sender, text, flash, written_utc, written_service_clock, state, "
    "batch_id, code, detail, reconciled, checks, updated_utc, owner_process";

std::optional<std::int32_t> Narrow(std::optional<std::int64_t> value) {
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

JournalBatch ReadBatch(const SqliteStatement& row) {
  JournalBatch batch;
  batch.row = row.Integer(0);
  batch.batch.endpoint = row.Text(1);
  batch.batch.userName = row.Text(2);
  batch.batch.sender = row.Text(3);
  batch.batch.text = row.Text(4);
  batch.batch.flash = row.Integer(5) != 0;
  batch.writtenUtc = ParseUtcText(row.Text(6)).value_or(UtcTime{});
  batch.writtenServiceClock = row.Text(7);
  batch.state = StateNamed(row.Text(8)).value_or(BatchState::Unknown);
  batch.batchId = Narrow(row.OptionalInteger(9));
  batch.code = Narrow(row.OptionalInteger(10));
  batch.detail = row.Text(11);
  batch.reconciled = row.Integer(12) != 0;
  batch.checks = static_cast<int>(row.Integer(13));
  batch.updatedUtc = ParseUtcText(row.Text(14)).value_or(UtcTime{});
  batch.ownerProcess = row.Integer(15);
  return batch;
}

std::vector<JournalBatch> ReadBatches(SqliteDatabase& database, SqliteStatement& query) {
  std::vector<JournalBatch> batches;
  while (query.Step()) batches.push_back(ReadBatch(query));
  SqliteStatement recipients =
      database.Prepare("SELECT number FROM batch_recipients WHERE batch = ? ORDER BY position");
  for (JournalBatch& batch : batches) {
    recipients.Reset();
    recipients.Bind(1, batch.row);
    while (recipients.Step()) batch.batch.recipients.push_back(recipients.Text(0));
  }
  return batches;
}

}  // namespace

std::string_view StateName(BatchState state) {
  for (const auto& [each, name] : kStateNames) {
    if (each == state) return name;
  }
  return "unknown";
}

std::optional<BatchState> StateNamed(std::string_view name) {
  for (const auto& [state, each] : kStateNames) {
    if (each == name) return state;
  }
  return std::nullopt;
}

JournalError::JournalError(const fs::path& file, const std::string& reason)
    : std::runtime_error("the send journal " + file.string() + " cannot be used: " + reason),
      file_(file) {}

SendJournal::SendJournal(fs::path file, std::unique_ptr<SqliteDatabase> database, JournalOptions options)
    : file_(std::move(file)), database_(std::move(database)), options_(options) {}
SendJournal::SendJournal(SendJournal&&) noexcept = default;
SendJournal& SendJournal::operator=(SendJournal&&) noexcept = default;
SendJournal::~SendJournal() = default;

SendJournal SendJournal::Open(const fs::path& folder, JournalOptions options) {
  const fs::path file = folder / kJournalFileName;
  PrepareFolder(folder, file);
  CreatePrivateFile(file);
  if (const std::optional<std::string> reason = CutShortReason(file)) throw JournalError(file, *reason);
  try {
    auto database = std::make_unique<SqliteDatabase>(file, false);
    database->BusyTimeout(options.busyTimeout);
    // Any statement would fail on a damaged file; this one also says what the file holds.
    const int found = static_cast<int>(database->IntegerOf("PRAGMA user_version"));
    if (found > LatestSchemaVersion()) {
      throw JournalError(file, "it was written by a newer smsdesk (schema version " +
                                   std::to_string(found) + ", this one knows up to " +
                                   std::to_string(LatestSchemaVersion()) + "); it is left as it is");
    }
    if (SwitchToWal(*database, options.busyTimeout) != "wal") {
      throw JournalError(file, "it cannot be switched to write-ahead logging");
    }
    database->Execute("PRAGMA synchronous = FULL");
    database->Execute("PRAGMA foreign_keys = ON");
    MigrateSchema(*database);
    // Takes the write lock once, so a journal held by another program or one that cannot be
    // written is found now, before anything is sent.
    SqliteTransaction probe(*database);
    probe.Commit();
    return SendJournal(file, std::move(database), options);
  } catch (const SqliteError& error) {
    throw JournalError(file, JournalFailureReason(error, options));
  }
}

SqliteDatabase& SendJournal::Database() { return *database_; }

template <typename Work>
auto SendJournal::Guarded(Work&& work) {
  try {
    return work(*database_);
  } catch (const SqliteError& error) {
    throw JournalError(file_, JournalFailureReason(error, options_));
  }
}

SendJournal SendJournal::OpenAnother() const { return Open(file_.parent_path(), options_); }

std::int64_t SendJournal::Begin(const BatchDraft& draft,
                                const std::function<bool(SqliteDatabase&, std::int64_t row)>& alsoRecord) {
  return Guarded([&](SqliteDatabase& database) {
    // A row written into a file that is no longer there is lost with it, and the batch would
    // be sent with nothing to say so.
    if (database.FileHasMoved()) {
      throw JournalError(file_, "it was deleted or replaced while in use; no more batches are sent");
    }
    const UtcTime now = UtcNow();
    SqliteTransaction transaction(database);
    database
        .Prepare(
            "INSERT INTO batches (endpoint, user_name, sender, text, flash, written_utc, "
            "written_service_clock, state, updated_utc, owner_process) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'sending', ?, ?)")
        .Bind(1, draft.endpoint)
        .Bind(2, draft.userName)
        .Bind(3, draft.sender)
        .Bind(4, draft.text)
        .Bind(5, std::int64_t{draft.flash})
        .Bind(6, UtcText(now))
        .Bind(7, ServiceClockText(now))
        .Bind(8, UtcText(now))
        .Bind(9, std::int64_t{::getpid()})
        .Step();
    const std::int64_t row = database.LastInsertedRow();
    SqliteStatement recipient =
        database.Prepare("INSERT INTO batch_recipients (batch, position, number) VALUES (?, ?, ?)");
    for (std::size_t i = 0; i < draft.recipients.size(); ++i) {
      recipient.Reset();
      recipient.Bind(1, row).Bind(2, static_cast<std::int64_t>(i)).Bind(3, draft.recipients[i]).Step();
    }
    if (alsoRecord && !alsoRecord(database, row)) return std::int64_t{0};  // rolled back
    transaction.Commit();
    return row;
  });
}

bool SendJournal::MoveOn(std::int64_t row, BatchState state, std::optional<std::int64_t> code,
                         const std::string& detail, bool reconciled) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    database
        .Prepare(
            "UPDATE batches SET state = ?, batch_id = NULL, code = ?, detail = ?, reconciled = ?, "
            "checks = checks + ?, updated_utc = ? "
            "WHERE id = ? AND state IN ('sending', 'unknown')")
        .Bind(1, StateName(state))
        .Bind(2, code)
        .Bind(3, detail)
        .Bind(4, std::int64_t{reconciled})
        .Bind(5, std::int64_t{reconciled})
        .Bind(6, UtcText(UtcNow()))
        .Bind(7, row)
        .Step();
    const bool moved = database.ChangedRows() == 1;
    transaction.Commit();
    return moved;
  });
}

namespace {

std::optional<std::int64_t> HolderOf(SqliteDatabase& database, std::int64_t row, std::int32_t batchId) {
  SqliteStatement query = database.Prepare(
      "SELECT other.id FROM batches AS this JOIN batches AS other "
      "ON other.endpoint = this.endpoint AND other.user_name = this.user_name "
      "WHERE this.id = ? AND other.id <> this.id AND other.state = 'accepted' AND other.batch_id = ? "
      "LIMIT 1");
  query.Bind(1, row).Bind(2, std::int64_t{batchId});
  if (!query.Step()) return std::nullopt;
  return query.Integer(0);
}

}  // namespace

// The checks and the change in one write transaction, so no other program comes between them;
// the unique index on accepted ids stands behind the check.
AcceptResult SendJournal::Accept(std::int64_t row, std::int32_t batchId,
                                 const std::vector<std::int32_t>& messageIds, bool reconciled) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement open =
        database.Prepare("SELECT 1 FROM batches WHERE id = ? AND state IN ('sending', 'unknown')");
    open.Bind(1, row);
    if (!open.Step()) return AcceptResult{AcceptOutcome::AlreadySettled};
    if (const auto holder = HolderOf(database, row, batchId)) {
      return AcceptResult{AcceptOutcome::IdHeld, *holder};
    }
    // A record of the list belongs to one batch; the service's own reply is taken as it says.
    SqliteStatement claimed =
        database.Prepare("SELECT batch FROM claimed_messages WHERE message_id = ? AND batch <> ?");
    for (const std::int32_t id : reconciled ? messageIds : std::vector<std::int32_t>{}) {
      claimed.Reset();
      claimed.Bind(1, std::int64_t{id}).Bind(2, row);
      if (claimed.Step()) return AcceptResult{AcceptOutcome::MessageClaimed, claimed.Integer(0)};
    }
    database
        .Prepare(
            "UPDATE batches SET state = 'accepted', batch_id = ?, code = NULL, detail = '', "
            "reconciled = ?, checks = checks + ?, updated_utc = ? WHERE id = ?")
        .Bind(1, std::int64_t{batchId})
        .Bind(2, std::int64_t{reconciled})
        .Bind(3, std::int64_t{reconciled})
        .Bind(4, UtcText(UtcNow()))
        .Bind(5, row)
        .Step();
    // The service lists an accepted batch under its id; no other row may take that record.
    SqliteStatement claim =
        database.Prepare("INSERT OR IGNORE INTO claimed_messages (message_id, batch) VALUES (?, ?)");
    for (const std::int32_t id : messageIds) {
      claim.Reset();
      claim.Bind(1, std::int64_t{id}).Bind(2, row).Step();
    }
    transaction.Commit();
    return AcceptResult{AcceptOutcome::Accepted};
  });
}

AcceptResult SendJournal::MarkAccepted(std::int64_t row, std::int32_t batchId) {
  return Accept(row, batchId, {batchId}, false);
}

bool SendJournal::MarkRefused(std::int64_t row, std::int32_t code) {
  return MoveOn(row, BatchState::Refused, code, "", false);
}

bool SendJournal::MarkNotSent(std::int64_t row, const std::string& detail, bool reconciled) {
  return MoveOn(row, BatchState::NotSent, std::nullopt, detail, reconciled);
}

bool SendJournal::MarkUnknown(std::int64_t row, const std::string& detail) {
  return MoveOn(row, BatchState::Unknown, std::nullopt, detail, false);
}

AcceptResult SendJournal::SettleFound(std::int64_t row, std::int32_t batchId,
                                      const std::vector<std::int32_t>& messageIds) {
  return Accept(row, batchId, messageIds, true);
}

void SendJournal::CountCheck(std::int64_t row) {
  Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    database.Prepare("UPDATE batches SET checks = checks + 1, updated_utc = ? WHERE id = ?")
        .Bind(1, UtcText(UtcNow()))
        .Bind(2, row)
        .Step();
    transaction.Commit();
  });
}

std::optional<JournalBatch> SendJournal::Find(std::int64_t row) {
  return Guarded([&](SqliteDatabase& database) -> std::optional<JournalBatch> {
    SqliteStatement query =
        database.Prepare(std::string("SELECT ") + kBatchColumns + " FROM batches WHERE id = ?");
    query.Bind(1, row);
    std::vector<JournalBatch> found = ReadBatches(database, query);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
  });
}

std::vector<JournalBatch> SendJournal::Newest(std::size_t count) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare(std::string("SELECT ") + kBatchColumns +
                                             " FROM batches ORDER BY id DESC LIMIT ?");
    query.Bind(1, static_cast<std::int64_t>(count));
    return ReadBatches(database, query);
  });
}

std::vector<JournalBatch> SendJournal::InStates(const std::vector<BatchState>& states) {
  return Guarded([&](SqliteDatabase& database) {
    std::string marks;
    for (std::size_t i = 0; i < states.size(); ++i) marks += i ? ", ?" : "?";
    SqliteStatement query = database.Prepare(std::string("SELECT ") + kBatchColumns +
                                             " FROM batches WHERE state IN (" + marks +
                                             ") ORDER BY id");
    for (std::size_t i = 0; i < states.size(); ++i) {
      query.Bind(static_cast<int>(i + 1), StateName(states[i]));
    }
    return ReadBatches(database, query);
  });
}

bool SendJournal::IsClaimedByOther(std::int32_t messageId, std::int64_t row) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteStatement query =
        database.Prepare("SELECT 1 FROM claimed_messages WHERE message_id = ? AND batch <> ?");
    query.Bind(1, std::int64_t{messageId}).Bind(2, row);
    return query.Step();
  });
}

std::optional<JournalBatch> SendJournal::ClaimantOf(std::int32_t messageId, const std::string& endpoint,
                                                    const std::string& userName) {
  return Guarded([&](SqliteDatabase& database) -> std::optional<JournalBatch> {
    SqliteStatement query = database.Prepare(
        std::string("SELECT ") + kBatchColumns +
        " FROM batches WHERE state = 'accepted' AND endpoint = ? AND user_name = ? AND id = "
        "(SELECT batch FROM claimed_messages WHERE message_id = ?)");
    query.Bind(1, endpoint).Bind(2, userName).Bind(3, std::int64_t{messageId});
    std::vector<JournalBatch> found = ReadBatches(database, query);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
  });
}

std::optional<std::int64_t> SendJournal::HolderOfBatchId(std::int64_t row, std::int32_t batchId) {
  return Guarded([&](SqliteDatabase& database) { return HolderOf(database, row, batchId); });
}

bool ProcessIsRunning(std::int64_t process) {
  if (process <= 0) return false;
  // EPERM: it runs, as another user.
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

}  // namespace smsdesk::sending
