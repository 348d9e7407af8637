#include "SendJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "BatchIdCheck.h"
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

constexpr char kClaimedByOther[] = "SELECT batch FROM claimed_messages WHERE message_id = ? AND batch <> ?";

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
  KeptStatement recipients = database.Kept("SELECT number FROM batch_recipients WHERE batch = ? ORDER BY position");
  for (JournalBatch& batch : batches) {
    recipients->Reset();
    Bind(recipients, batch.row);
    while (recipients->Step()) batch.batch.recipients.push_back(recipients->Text(0));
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

namespace {

constexpr char kInsertBatch[] =
    "INSERT INTO batches (endpoint, user_name, sender, text, flash, written_utc, "
    "written_service_clock, state, updated_utc, owner_process) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 'sending', ?, ?)";
constexpr std::size_t kRecipientsAStatement = 100;  // a batch's most

std::string InsertRecipientsSql(std::size_t count) {
  std::string sql = "INSERT INTO batch_recipients (batch, position, number) VALUES (?, ?, ?)";
  for (std::size_t i = 1; i < count; ++i) sql += ", (?, ?, ?)";
  return sql;
}
constexpr char kClaim[] = "INSERT OR IGNORE INTO claimed_messages (message_id, batch) VALUES (?, ?)";

// Moves the row on to a state other than accepted, only while it is still sending or
// unknown; says whether it did.
bool MoveOnIn(SqliteDatabase& database, const BatchOutcome& outcome, bool reconciled, const std::string& now) {
  KeptStatement update = database.Kept(
      "UPDATE batches SET state = ?, batch_id = NULL, code = ?, detail = ?, reconciled = ?, "
      "checks = checks + ?, updated_utc = ? "
      "WHERE id = ? AND state IN ('sending', 'unknown')");
  Bind(update, StateName(outcome.state), outcome.code, outcome.detail, reconciled, reconciled, now, outcome.row)
      .Step();
  return database.ChangedRows() == 1;
}

std::optional<std::int64_t> HolderOf(SqliteDatabase& database, std::int64_t row, std::int32_t batchId) {
  KeptStatement query = database.Kept(
      "SELECT other.id FROM batches AS this JOIN batches AS other "
      "ON other.endpoint = this.endpoint AND other.user_name = this.user_name "
      "WHERE this.id = ? AND other.id <> this.id AND other.state = 'accepted' AND other.batch_id = ? "
      "LIMIT 1");
  if (!Bind(query, row, batchId).Step()) return std::nullopt;
  return query->Integer(0);
}

// The checks and the change inside the caller's write transaction, so no other program comes
// between them; the unique index on accepted ids stands behind the check.
AcceptResult AcceptIn(SqliteDatabase& database, std::int64_t row, std::int32_t batchId,
                      const std::vector<std::int32_t>& messageIds, bool reconciled, const std::string& now) {
  {
    KeptStatement open = database.Kept("SELECT 1 FROM batches WHERE id = ? AND state IN ('sending', 'unknown')");
    if (!Bind(open, row).Step()) return AcceptResult{AcceptOutcome::AlreadySettled};
  }
  if (const auto holder = HolderOf(database, row, batchId)) return AcceptResult{AcceptOutcome::IdHeld, *holder};
  // A record of the list belongs to one batch; the service's own reply is taken as it says.
  if (reconciled) {
    KeptStatement claimed = database.Kept(kClaimedByOther);
    for (const std::int32_t id : messageIds) {
      claimed->Reset();
      if (Bind(claimed, id, row).Step()) return AcceptResult{AcceptOutcome::MessageClaimed, claimed->Integer(0)};
    }
  }
  KeptStatement accept = database.Kept(
      "UPDATE batches SET state = 'accepted', batch_id = ?, code = NULL, detail = '', "
      "reconciled = ?, checks = checks + ?, updated_utc = ? WHERE id = ?");
  Bind(accept, batchId, reconciled, reconciled, now, row).Step();
  // The service lists an accepted batch under its id; no other row may take that record.
  KeptStatement claim = database.Kept(kClaim);
  for (const std::int32_t id : messageIds) {
    claim->Reset();
    Bind(claim, id, row).Step();
  }
  return AcceptResult{AcceptOutcome::Accepted};
}

// One outcome of a call as the journal keeps it: an accepted answer under an id another row
// holds is not the service's answer, so the batch is a maybe that says why.
void WriteOutcomeIn(SqliteDatabase& database, BatchOutcome& outcome, const std::string& now) {
  if (outcome.state != BatchState::Accepted) {
    MoveOnIn(database, outcome, false, now);
    return;
  }
  const std::int32_t batchId = outcome.batchId.value();
  const AcceptResult accepted = AcceptIn(database, outcome.row, batchId, {batchId}, false, now);
  if (accepted.outcome != AcceptOutcome::IdHeld) return;
  outcome = {outcome.row, BatchState::Unknown, std::nullopt, std::nullopt, HeldBatchIdDetail(batchId, accepted.holder)};
  MoveOnIn(database, outcome, false, now);
}

std::int64_t InsertBatch(SqliteDatabase& database, const BatchDraft& draft, UtcTime now, std::int64_t process) {
  KeptStatement insert = database.Kept(kInsertBatch);
  Bind(insert, draft.endpoint, draft.userName, draft.sender, draft.text, draft.flash, UtcText(now),
       ServiceClockText(now), UtcText(now), process)
      .Step();
  const std::int64_t row = database.LastInsertedRow();
  // A whole batch's recipients in one statement, rather than one step each: a batch's
  // numbers are most of a busy journal's writing.
  for (std::size_t first = 0; first < draft.recipients.size(); first += kRecipientsAStatement) {
    const std::size_t count = std::min(kRecipientsAStatement, draft.recipients.size() - first);
    KeptStatement insert = database.Kept(InsertRecipientsSql(count));
    for (std::size_t i = 0; i < count; ++i) {
      const int at = static_cast<int>(3 * i);
      insert->BindAt(at + 1, row).BindAt(at + 2, static_cast<std::int64_t>(first + i));
      insert->BindAt(at + 3, draft.recipients[first + i]);
    }
    insert->Step();
  }
  return row;
}

void DeleteBatch(SqliteDatabase& database, std::int64_t row) {
  KeptStatement recipients = database.Kept("DELETE FROM batch_recipients WHERE batch = ?");
  Bind(recipients, row).Step();
  KeptStatement batch = database.Kept("DELETE FROM batches WHERE id = ?");
  Bind(batch, row).Step();
}

}  // namespace

std::int64_t SendJournal::Begin(const BatchDraft& draft,
                                const std::function<bool(SqliteDatabase&, std::int64_t row)>& alsoRecord) {
  AlsoRecordEach each;
  if (alsoRecord) each = [&](SqliteDatabase& database, std::size_t, std::int64_t row) { return alsoRecord(database, row); };
  std::vector<BatchOutcome> none;
  return BeginMany({&draft}, none, each).front();
}

std::vector<std::int64_t> SendJournal::BeginMany(const std::vector<const BatchDraft*>& drafts,
                                                 std::vector<BatchOutcome>& outcomes,
                                                 const AlsoRecordEach& alsoRecord) {
  return Guarded([&](SqliteDatabase& database) {
    // A row written into a file that is no longer there is lost with it, and the batch would
    // be sent with nothing to say so.
    if (!drafts.empty() && database.FileHasMoved()) {
      throw JournalError(file_, "it was deleted or replaced while in use; no more batches are sent");
    }
    const UtcTime now = UtcNow();
    const std::string nowText = UtcText(now);
    const std::int64_t process = ::getpid();
    SqliteTransaction transaction(database);
    for (BatchOutcome& outcome : outcomes) WriteOutcomeIn(database, outcome, nowText);
    std::vector<std::int64_t> rows;
    for (std::size_t index = 0; index < drafts.size(); ++index) {
      const std::int64_t row = InsertBatch(database, *drafts[index], now, process);
      const bool kept = !alsoRecord || alsoRecord(database, index, row);
      // A draft another program moved first leaves no row, and the others stand.
      if (!kept) DeleteBatch(database, row);
      rows.push_back(kept ? row : 0);
    }
    transaction.Commit();
    return rows;
  });
}

void SendJournal::WriteOutcomes(std::vector<BatchOutcome>& outcomes) {
  if (outcomes.empty()) return;
  BeginMany({}, outcomes);
}

bool SendJournal::MoveOn(const BatchOutcome& outcome, bool reconciled) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    const bool moved = MoveOnIn(database, outcome, reconciled, UtcText(UtcNow()));
    transaction.Commit();
    return moved;
  });
}

AcceptResult SendJournal::Accept(std::int64_t row, std::int32_t batchId, const std::vector<std::int32_t>& messageIds,
                                 bool reconciled) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    const AcceptResult accepted = AcceptIn(database, row, batchId, messageIds, reconciled, UtcText(UtcNow()));
    if (accepted) transaction.Commit();
    return accepted;
  });
}

AcceptResult SendJournal::MarkAccepted(std::int64_t row, std::int32_t batchId) {
  return Accept(row, batchId, {batchId}, false);
}

bool SendJournal::MarkRefused(std::int64_t row, std::int32_t code) {
  return MoveOn({row, BatchState::Refused, std::nullopt, code, ""}, false);
}

bool SendJournal::MarkNotSent(std::int64_t row, const std::string& detail, bool reconciled) {
  return MoveOn({row, BatchState::NotSent, std::nullopt, std::nullopt, detail}, reconciled);
}

bool SendJournal::MarkUnknown(std::int64_t row, const std::string& detail) {
  return MoveOn({row, BatchState::Unknown, std::nullopt, std::nullopt, detail}, false);
}

AcceptResult SendJournal::SettleFound(std::int64_t row, std::int32_t batchId,
                                      const std::vector<std::int32_t>& messageIds) {
  return Accept(row, batchId, messageIds, true);
}

void SendJournal::CountCheck(std::int64_t row) {
  Guarded([&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    KeptStatement count = database.Kept("UPDATE batches SET checks = checks + 1, updated_utc = ? WHERE id = ?");
    Bind(count, UtcText(UtcNow()), row).Step();
    transaction.Commit();
  });
}

std::optional<JournalBatch> SendJournal::Find(std::int64_t row) {
  return Guarded([&](SqliteDatabase& database) -> std::optional<JournalBatch> {
    KeptStatement query = database.Kept(std::string("SELECT ") + kBatchColumns + " FROM batches WHERE id = ?");
    Bind(query, row);
    std::vector<JournalBatch> found = ReadBatches(database, *query);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
  });
}

std::vector<JournalBatch> SendJournal::Newest(std::size_t count) {
  return Guarded([&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare(std::string("SELECT ") + kBatchColumns +
                                             " FROM batches ORDER BY id DESC LIMIT ?");
    Bind(query, count);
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
      query.BindAt(static_cast<int>(i + 1), StateName(states[i]));
    }
    return ReadBatches(database, query);
  });
}

bool SendJournal::IsClaimedByOther(std::int32_t messageId, std::int64_t row) {
  return Guarded([&](SqliteDatabase& database) {
    KeptStatement query = database.Kept(kClaimedByOther);
    return Bind(query, messageId, row).Step();
  });
}

std::optional<JournalBatch> SendJournal::ClaimantOf(std::int32_t messageId, const std::string& endpoint,
                                                    const std::string& userName) {
  return Guarded([&](SqliteDatabase& database) -> std::optional<JournalBatch> {
    KeptStatement query = database.Kept(
        std::string("SELECT ") + kBatchColumns +
        " FROM batches WHERE state = 'accepted' AND endpoint = ? AND user_name = ? AND id = "
        "(SELECT batch FROM claimed_messages WHERE message_id = ?)");
    Bind(query, endpoint, userName, messageId);
    std::vector<JournalBatch> found = ReadBatches(database, *query);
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
