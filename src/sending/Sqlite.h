// A thin owner of SQLite's C handles: a connection, its prepared statements and a write
// transaction, each freed on every path. Errors come as SqliteError with SQLite's own code.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace smsdesk::sending {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int Code() const { return code_; }  // the primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...)
  bool IsBusy() const;
  bool IsNotADatabase() const;  // the file is not SQLite's, or is damaged

 private:
  int code_;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* database, std::string_view sql);

  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  // Without a copy, for a statement run once per row of a large list: the text must stay as
  // it is until the statement is reset.
  SqliteStatement& BindUncopied(int index, std::string_view text);
  SqliteStatement& Bind(int index, std::optional<std::int64_t> value);

  // true while there is a row to read, false once the statement is done.
  bool Step();
  void Reset();

  std::int64_t Integer(int column) const;
  std::optional<std::int64_t> OptionalInteger(int column) const;
  std::string Text(int column) const;
  std::optional<std::string> OptionalText(int column) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  sqlite3* database_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class SqliteDatabase {
 public:
  // Opens, or creates when create is set, the file read-write.
  SqliteDatabase(const std::filesystem::path& file, bool create);

  void Execute(const std::string& sql);
  SqliteStatement Prepare(std::string_view sql);
  // Waits this long for another connection's lock before a statement fails as busy.
  void BusyTimeout(std::chrono::milliseconds timeout);
  std::int64_t LastInsertedRow() const;
  int ChangedRows() const;
  // The single value of a one-row query such as "PRAGMA user_version".
  std::int64_t IntegerOf(std::string_view sql);
  std::string TextOf(std::string_view sql);
  // Whether the file was deleted, or another put in its place, since it was opened.
  bool FileHasMoved();

 private:
  struct Close {
    void operator()(sqlite3* database) const;
  };
  std::unique_ptr<sqlite3, Close> database_;
};

// BEGIN IMMEDIATE: takes the write lock at once, so two programs never deadlock upgrading a
// read into a write. Rolled back unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

}  // namespace smsdesk::sending
