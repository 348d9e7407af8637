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
#include <type_traits>
#include <unordered_map>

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

  // One value at one position, counting from 1; Bind below numbers them itself.
  SqliteStatement& BindAt(int index, std::int64_t value);
  SqliteStatement& BindAt(int index, std::string_view text);
  // Without a copy, for a statement run once per row of a large list: the text must stay as
  // it is until the statement is reset.
  SqliteStatement& BindUncopied(int index, std::string_view text);
  SqliteStatement& BindAt(int index, std::optional<std::int64_t> value);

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

// A text Bind passes without a copy (BindUncopied): it must stay as it is until the statement
// is reset.
struct Uncopied {
  std::string_view text;
};

namespace sqlite_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename Value>
void BindOne(SqliteStatement& statement, int index, const Value& value) {
  if constexpr (std::is_integral_v<Value>) {
    statement.BindAt(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<Value, Uncopied>) {
    statement.BindUncopied(index, value.text);
  } else if constexpr (IsOptional<Value>::value) {
    std::optional<std::int64_t> number;
    if (value) number = static_cast<std::int64_t>(*value);
    statement.BindAt(index, number);
  } else {
    statement.BindAt(index, std::string_view(value));
  }
}

}  // namespace sqlite_detail

// Binds the values to positions 1, 2, 3, ... in order: integers and bools as integers, an
// empty optional as NULL, Uncopied as text without a copy, anything else as text. A free
// function, so that a call written for the numbered form (statement.Bind(1, x)) cannot
// compile into a different meaning.
template <typename... Values>
SqliteStatement& Bind(SqliteStatement& statement, const Values&... values) {
  int index = 0;
  (sqlite_detail::BindOne(statement, ++index, values), ...);
  return statement;
}

class SqliteDatabase;

// A statement the connection keeps prepared between uses: lent with no bindings, and reset
// when given back, so a query read only in part never holds the file's snapshot open.
class KeptStatement {
 public:
  KeptStatement(SqliteStatement& kept, bool* inUse);
  explicit KeptStatement(SqliteStatement fresh);  // the kept one is lent already
  KeptStatement(KeptStatement&& other) noexcept;
  KeptStatement(const KeptStatement&) = delete;
  KeptStatement& operator=(const KeptStatement&) = delete;
  KeptStatement& operator=(KeptStatement&&) = delete;
  ~KeptStatement();

  SqliteStatement& operator*() { return *statement_; }
  SqliteStatement* operator->() { return statement_; }

 private:
  std::optional<SqliteStatement> fresh_;
  SqliteStatement* statement_;
  bool* inUse_;
};

template <typename... Values>
SqliteStatement& Bind(KeptStatement& statement, const Values&... values) {
  return Bind(*statement, values...);
}

class SqliteDatabase {
 public:
  // Opens, or creates when create is set, the file read-write.
  SqliteDatabase(const std::filesystem::path& file, bool create);

  void Execute(const std::string& sql);
  SqliteStatement Prepare(std::string_view sql);
  // The statement of sql, prepared at its first use and kept with the connection; a second
  // use while the first is still lent gets one of its own.
  KeptStatement Kept(std::string_view sql);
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
  struct KeptEntry {
    SqliteStatement statement;
    bool inUse = false;
  };
  // Declared after the connection so its statements are finalized before it closes.
  std::unique_ptr<sqlite3, Close> database_;
  std::unordered_map<std::string, std::unique_ptr<KeptEntry>> kept_;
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
