// A list's rows as contacts: read as campaign new reads a list, then written in one
// transaction, so an import that fails half-way leaves nothing of itself.
#include <algorithm>
#include <unordered_map>

#include "CellText.h"
#include "ContactRows.h"
#include "ContactsDesk.h"
#include "JournalGuard.h"
#include "JournalTime.h"
#include "RecipientList.h"

namespace smsdesk::sending {

namespace {

// A column of an exported contact list that holds the contact's groups, "; " between them.
constexpr char kGroupsColumn[] = "groups";

// One list row ready to write: the number is normalised and checked, fields hold only non-empty
// values, and groups are trimmed.
struct ImportRow {
  std::string number;
  std::string name;
  std::vector<ContactField> fields;
  std::vector<std::string> groups;
};

// Compares header names trimmed and in lower case, so wanted must be given in lower case; the
// first match wins. The unsigned char parameter keeps bytes above 127, as in UTF-8 names, from
// reaching tolower as negative values, which is undefined.
std::optional<std::size_t> ColumnNamed(const std::vector<std::string>& header, std::string_view wanted) {
  for (std::size_t at = 0; at < header.size(); ++at) {
    std::string name = Trimmed(header[at]);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == wanted) return at;
  }
  return std::nullopt;
}

// In a list with a header, a column asked for must differ from the numbers' column or the import
// fails; a column found by its usual name is simply passed over when it holds the numbers.
std::optional<std::size_t> NameColumn(const RecipientTable& table, const ImportOptions& options,
                                      const std::string& fileName, std::size_t numberColumn) {
  if (table.header.empty()) return std::nullopt;
  if (options.nameColumn) {
    const std::size_t column = NumberColumn(table, options.nameColumn, fileName);  // a name or an index
    if (column == numberColumn) {
      throw ListFileError(fileName, std::nullopt, "the names' column is the numbers' column");
    }
    return column;
  }
  for (const std::string_view name : {"name", "نام"}) {
    if (const auto column = ColumnNamed(table.header, name); column && *column != numberColumn) return column;
  }
  return std::nullopt;
}

// "Family; Work;;" gives Family and Work: pieces are trimmed and empty ones dropped. When no ";"
// is left, min turns npos into the cell's size, so start = end + 1 passes the end and the loop
// stops.
std::vector<std::string> SplitGroups(const std::string& cell) {
  std::vector<std::string> groups;
  std::size_t start = 0;
  while (start <= cell.size()) {
    const std::size_t end = std::min(cell.find(';', start), cell.size());
    if (std::string group = Trimmed(std::string_view(cell).substr(start, end - start)); !group.empty()) {
      groups.push_back(std::move(group));
    }
    start = end + 1;
  }
  return groups;
}

// The rows worth writing, each number once; the others counted and named in result.
std::vector<ImportRow> RowsToImport(const RecipientTable& table, const std::string& fileName,
                                    const ImportOptions& options, ImportResult& result) {
  const std::size_t numberColumn = NumberColumn(table, options.column, fileName);
  const std::optional<std::size_t> nameColumn = NameColumn(table, options, fileName, numberColumn);
  const std::optional<std::size_t> groupsColumn = ColumnNamed(table.header, kGroupsColumn);
  std::vector<std::pair<std::size_t, std::string>> fieldColumns;
  for (std::size_t at = 0; at < table.header.size(); ++at) {
    if (at == numberColumn || at == nameColumn || at == groupsColumn) continue;
    std::string name = Trimmed(table.header[at]);
    // A blank header takes its 1-based place as the field's name: the third column becomes "column
    // 3".
    fieldColumns.emplace_back(at, name.empty() ? "column " + std::to_string(at + 1) : std::move(name));
  }
  result.duplicates = table.duplicatesInRows;
  std::vector<ImportRow> rows;
  std::unordered_map<std::string, std::size_t> firstRow;
  rows.reserve(table.rows.size());
  firstRow.reserve(table.rows.size());
  for (const TableRow& row : table.rows) {
    const auto cell = [&](std::optional<std::size_t> column) {
      // A row may have fewer cells than the header; a missing cell reads as empty.
      return column && *column < row.cells.size() ? Trimmed(row.cells[*column]) : std::string();
    };
    const std::string typed = cell(numberColumn);
    ImportRow contact{sms::NormaliseRecipient(typed), cell(nameColumn), {}, {}};
    const sms::RecipientProblem problem = sms::CheckRecipient(contact.number);
    if (problem != sms::RecipientProblem::None) {
      ++result.invalid;
      result.refused.push_back(
          {row.row, typed, typed.empty() ? "no number" : std::string(sms::RecipientProblemText(problem))});
      continue;
    }
    // Keyed by the normalised number, so two spellings of one number meet here. The first row wins
    // and later ones are reported, not merged into it. Rows with a bad number were left above and
    // claim no entry.
    if (const auto [earlier, added] = firstRow.try_emplace(contact.number, row.row); !added) {
      ++result.duplicates;
      result.refused.push_back({row.row, typed, "the same number as row " + std::to_string(earlier->second)});
      continue;
    }
    for (const auto& [column, name] : fieldColumns) {
      if (std::string value = cell(column); !value.empty()) contact.fields.push_back({name, std::move(value)});
    }
    contact.groups = SplitGroups(cell(groupsColumn));
    rows.push_back(std::move(contact));
  }
  return rows;
}

// What an import did to a number already kept.
enum class MergeChange { None, BlanksFilled, ValuesReplaced };

// The kept contact's name and fields after the import: blanks take the list's values, and
// with update the list's values replace the kept ones.
MergeChange Merge(std::string& name, std::vector<ContactField>& fields, const ImportRow& row, bool update) {
  // The enum's order ranks the changes, None below BlanksFilled below ValuesReplaced, so max keeps
  // the strongest one seen across the name and the fields.
  MergeChange change = MergeChange::None;
  const auto take = [&](std::string& kept, const std::string& value) {
    // An empty list value never wipes a kept one. With "Tehran" kept and "Shiraz" in the list,
    // update false leaves Tehran and update true gives Shiraz.
    if (value.empty() || kept == value || (!kept.empty() && !update)) return;
    // Must come before the assignment, as it tests whether the kept value was blank.
    change = std::max(change, kept.empty() ? MergeChange::BlanksFilled : MergeChange::ValuesReplaced);
    kept = value;
  };
  take(name, row.name);
  for (const ContactField& field : row.fields) {
    const auto kept = std::find_if(fields.begin(), fields.end(), [&](const ContactField& f) { return f.name == field.name; });
    if (kept != fields.end()) {
      take(kept->value, field.value);
    } else {
      // A field the contact did not have counts as a filled blank, and is added with or without
      // update.
      fields.push_back(field);
      change = std::max(change, MergeChange::BlanksFilled);
    }
  }
  return change;
}

// Looks a group name up once and remembers its id for later rows. Import makes it inside the
// transaction, so the remembered ids do not outlive that.
class GroupIds {
 public:
  explicit GroupIds(SqliteDatabase& database) : database_(database) {}
  std::int64_t Of(const std::string& name) {
    const auto [found, added] = ids_.try_emplace(name, 0);
    if (added) found->second = GroupId(database_, CheckedGroupName(name), true);
    return found->second;
  }

 private:
  SqliteDatabase& database_;
  std::unordered_map<std::string, std::int64_t> ids_;
};

}  // namespace

// Reads and checks the rows before the transaction opens, then inserts each number or merges the
// row into the kept contact, and joins the contact to its groups. Each of these rows adds one to
// imported, updated or merged.
ImportResult ContactsDesk::Import(const RecipientTable& table, const std::string& fileName,
                                  const ImportOptions& options) {
  ImportResult result;
  const std::vector<ImportRow> rows = RowsToImport(table, fileName, options, result);
  // The result is dropped: the call is there to refuse a bad group name before the transaction
  // begins.
  for (const std::string& group : options.groups) CheckedGroupName(group);
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    GroupIds groups(database);
    std::vector<std::int64_t> everyRowJoins;
    // Trimmed as the groups of a row are, so the same name shares one entry in GroupIds.
    for (const std::string& group : options.groups) everyRowJoins.push_back(groups.Of(Trimmed(group)));
    const std::string now = UtcText(UtcNow());
    SqliteStatement insert = database.Prepare(
        "INSERT INTO contacts (number, name, fields, source, added_utc, changed_utc) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (number) DO NOTHING");
    SqliteStatement kept = database.Prepare("SELECT id, name, fields FROM contacts WHERE number = ?");
    SqliteStatement change = database.Prepare("UPDATE contacts SET name = ?, fields = ?, changed_utc = ? WHERE id = ?");
    SqliteStatement join =
        database.Prepare("INSERT OR IGNORE INTO group_members (contact_group, contact) VALUES (?, ?)");
    for (const ImportRow& row : rows) {
      insert.Reset();
      const std::string fields = FieldsJson(row.fields);
      insert.BindUncopied(1, row.number)
          .BindUncopied(2, row.name)
          .BindUncopied(3, fields)
          .BindUncopied(4, options.source)
          .BindUncopied(5, now)
          .BindUncopied(6, now)
          .Step();
      std::int64_t id = 0;
      // DO NOTHING leaves the count at 0 for a number already kept. Only after a real insert does
      // LastInsertedRow name this contact.
      if (database.ChangedRows() == 1) {
        id = database.LastInsertedRow();
        ++result.imported;
      } else {
        kept.Reset();
        kept.Bind(1, row.number);
        // A row is expected here, since the insert was skipped because of this very number.
        kept.Step();
        id = kept.Integer(0);
        std::string name = kept.Text(1);
        std::vector<ContactField> fields = FieldsFromJson(kept.Text(2));
        const MergeChange merged = Merge(name, fields, row, options.update);
        // With nothing changed no update runs, so changed_utc keeps its old time.
        if (merged != MergeChange::None) {
          change.Reset();
          change.Bind(1, name).Bind(2, FieldsJson(fields)).Bind(3, now).Bind(4, id).Step();
        }
        // merged also counts kept contacts that needed no change; updated counts those where a
        // kept value was replaced.
        ++(merged == MergeChange::ValuesReplaced ? result.updated : result.merged);
      }
      const auto joinGroup = [&](std::int64_t group) {
        join.Reset();
        join.Bind(1, group).Bind(2, id).Step();
      };
      for (const std::int64_t group : everyRowJoins) joinGroup(group);
      for (const std::string& group : row.groups) joinGroup(groups.Of(group));
    }
    transaction.Commit();
  });
  return result;
}

}  // namespace smsdesk::sending
