// Message texts kept by name, for send, campaign new and the window to take in place of a
// typed text; their merge fields are checked against a list only when one is planned.
#include "CellText.h"
#include "ContactsDesk.h"
#include "JournalGuard.h"
#include "JournalTime.h"

namespace smsdesk::sending {

std::vector<SavedTemplate> ContactsDesk::Templates() {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteStatement query = database.Prepare("SELECT name, text, changed_utc FROM message_templates ORDER BY name");
    std::vector<SavedTemplate> templates;
    while (query.Step()) templates.push_back({query.Text(0), query.Text(1), query.Text(2)});
    return templates;
  });
}

std::optional<SavedTemplate> ContactsDesk::FindTemplate(const std::string& name) {
  return Guarded(journal_, [&](SqliteDatabase& database) -> std::optional<SavedTemplate> {
    SqliteStatement query = database.Prepare("SELECT name, text, changed_utc FROM message_templates WHERE name = ?");
    query.Bind(1, Trimmed(name));
    if (!query.Step()) return std::nullopt;
    return SavedTemplate{query.Text(0), query.Text(1), query.Text(2)};
  });
}

void ContactsDesk::AddTemplate(const std::string& typed, const std::string& text) {
  const std::string name = Trimmed(typed);
  if (name.empty()) throw ContactError("a template needs a name");
  if (text.empty()) throw ContactError("the template \"" + name + "\" has no text");
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    database.Prepare("INSERT INTO message_templates (name, text, changed_utc) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, name)
        .Bind(2, text)
        .Bind(3, UtcText(UtcNow()))
        .Step();
    if (database.ChangedRows() == 0) {
      throw ContactError("there is a template named \"" + name + "\" already (template remove it first)");
    }
    transaction.Commit();
  });
}

void ContactsDesk::RemoveTemplate(const std::string& name) {
  Guarded(journal_, [&](SqliteDatabase& database) {
    database.Prepare("DELETE FROM message_templates WHERE name = ?").Bind(1, Trimmed(name)).Step();
    if (database.ChangedRows() == 0) throw ContactError("there is no template named \"" + Trimmed(name) + "\"");
  });
}

std::string ContactsDesk::TemplateText(const std::string& name) {
  if (std::optional<SavedTemplate> found = FindTemplate(name)) return found->text;
  std::string names;
  for (const SavedTemplate& saved : Templates()) names += (names.empty() ? "" : ", ") + saved.name;
  throw ContactError("there is no template named \"" + Trimmed(name) + "\" (" +
                     (names.empty() ? "none is kept; template add keeps one" : "there are " + names) + ")");
}

}  // namespace smsdesk::sending
