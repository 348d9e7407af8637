/*
 * Wraps SQLite's C interface so that handles are released by their owners and failures arrive as
 * SqliteError. A database prepares statements; a statement is bound, stepped while Step returns
 * true, read column by column, and Reset before it is used again. A transaction begins in its
 * constructor and is rolled back by its destructor unless Commit succeeded.
 */
#include "Sqlite.h"

#include <sqlite3.h>

#include <cstring>

namespace smsdesk::sending {

namespace {

// The message belongs to the connection's latest failure, so this must run before another call on
// the same connection replaces it.
void Check(sqlite3* database, int result) {
  if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
  const char* message = database ? sqlite3_errmsg(database) : sqlite3_errstr(result);
  std::string text = message ? message : sqlite3_errstr(result);
  // "disk I/O error" alone does not say that the disk is full or the file at its size limit.
  const int systemError = database && (result & 0xFF) == SQLITE_IOERR ? sqlite3_system_errno(database) : 0;
  if (systemError != 0) text += std::string(": ") + std::strerror(systemError);
  throw SqliteError(result, text);
}

}  // namespace

// The low byte is the primary code, which the tests below compare: SQLITE_BUSY_SNAPSHOT, 517,
// becomes 5, SQLITE_BUSY.
SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code & 0xff) {}

bool SqliteError::IsBusy() const { return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED; }

bool SqliteError::IsNotADatabase() const { return code_ == SQLITE_NOTADB || code_ == SQLITE_CORRUPT; }

void SqliteStatement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) : database_(database) {
  sqlite3_stmt* statement = nullptr;
  const int result =
      sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  // Owned before the result is checked; after a failed prepare the pointer is null. Text after the
  // first SQL statement is not compiled, as the tail pointer is not asked for.
  statement_.reset(statement);
  Check(database_, result);
}

// Parameters count from 1, while the columns read below count from 0. SQLite refuses to bind on a
// statement that has been stepped and not reset.
SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  Check(database_, sqlite3_bind_int64(statement_.get(), index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away after
  // the call.
  Check(database_, sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

// SQLite keeps the pointer, so the text must stay alive and unchanged until the parameter is bound
// again, Reset clears it or the statement is destroyed.
SqliteStatement& SqliteStatement::BindUncopied(int index, std::string_view text) {
  Check(database_, sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::optional<std::int64_t> value) {
  if (value) return Bind(index, *value);
  Check(database_, sqlite3_bind_null(statement_.get(), index));
  return *this;
}

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The statement keeps the error until it is reset; reset so it can run again.
  sqlite3_reset(statement_.get());
  Check(database_, result);
  return false;
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  // sqlite3_reset alone keeps the old values; after this, a parameter not bound again is NULL.
  sqlite3_clear_bindings(statement_.get());
}

// NULL reads as 0 here; OptionalInteger tells the two apart.
std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::optional<std::int64_t> SqliteStatement::OptionalInteger(int column) const {
  if (sqlite3_column_type(statement_.get(), column) == SQLITE_NULL) return std::nullopt;
  return Integer(column);
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const {
  // The type is asked before the value is read, because reading may convert the value and leave
  // its type undefined.
  if (sqlite3_column_type(statement_.get(), column) == SQLITE_NULL) return std::nullopt;
  return Text(column);
}

std::string SqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(statement_.get(), column);
  // Asked after the text, since fetching the text may convert the value and change its length. The
  // count also keeps zero bytes inside the text. The copy is needed because SQLite's pointer does
  // not outlast the next step.
  const int bytes = sqlite3_column_bytes(statement_.get(), column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
              : std::string();
}

// The v2 close accepts statements that are still alive: the connection lingers until the last of
// them is finalised.
void SqliteDatabase::Close::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, bool create) {
  sqlite3* database = nullptr;
  // Without create, a missing file is an error. NOFOLLOW refuses a symbolic link, and FULLMUTEX
  // has SQLite serialise calls from several threads.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
  const int result = sqlite3_open_v2(file.c_str(), &database, flags, nullptr);
  // Even a failed open gives a handle, which holds the message and must be closed.
  database_.reset(database);
  Check(database, result);
  sqlite3_extended_result_codes(database, 1);
}

// Runs the statements in the text in turn and stops at the first that fails.
void SqliteDatabase::Execute(const std::string& sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(database_.get(), sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases SQLite's own buffer.
  const std::string text = message ? message : "";
  sqlite3_free(message);
  if (result != SQLITE_OK) throw SqliteError(result, text.empty() ? sqlite3_errstr(result) : text);
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) {
  return SqliteStatement(database_.get(), sql);
}

void SqliteDatabase::BusyTimeout(std::chrono::milliseconds timeout) {
  Check(database_.get(), sqlite3_busy_timeout(database_.get(), static_cast<int>(timeout.count())));
}

// Tells whether the open file has been renamed, moved or deleted since it was opened; writes would
// then go to a file no longer found at its path.
bool SqliteDatabase::FileHasMoved() {
  int moved = 0;
  Check(database_.get(), sqlite3_file_control(database_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved));
  return moved != 0;
}

std::int64_t SqliteDatabase::LastInsertedRow() const {
  return sqlite3_last_insert_rowid(database_.get());
}

int SqliteDatabase::ChangedRows() const { return sqlite3_changes(database_.get()); }

// No row, a NULL and a stored 0 all come back as 0.
std::int64_t SqliteDatabase::IntegerOf(std::string_view sql) {
  SqliteStatement statement = Prepare(sql);
  return statement.Step() ? statement.Integer(0) : 0;
}

std::string SqliteDatabase::TextOf(std::string_view sql) {
  SqliteStatement statement = Prepare(sql);
  return statement.Step() ? statement.Text(0) : std::string();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  // IMMEDIATE takes the write lock now, so a busy database shows here and not at a later write. If
  // this throws, no transaction is open and the destructor does not run.
  database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (!open_) return;
  try {
    database_.Execute("ROLLBACK");
  } catch (const SqliteError&) {
    // A failed statement may already have rolled the transaction back.
  }
}

void SqliteTransaction::Commit() {
  database_.Execute("COMMIT");
  // Cleared after COMMIT succeeds: if it throws, the destructor still rolls back.
  open_ = false;
}

}  // namespace smsdesk::sending
