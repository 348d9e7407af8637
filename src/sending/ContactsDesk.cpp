/*
 * Keeps contacts and their groups in the journal's database: reads them, changes them and turns
 * chosen groups into a recipient table. Database work runs inside Guarded, and calls that change
 * rows also hold a SqliteTransaction, committing only after the last step, so an exception on the
 * way skips the Commit. Numbers are normalised before they are looked up or stored, and group
 * names trimmed, so that differently typed forms meet the same row. Add and Edit share WriteChange
 * and then read the contact again for their answer.
 */
#include "ContactsDesk.h"

#include <algorithm>
#include <unordered_map>

#include "CellText.h"
#include "ContactRows.h"
#include "JournalGuard.h"
#include "JournalTime.h"
#include "RecipientList.h"

namespace smsdesk::sending {

namespace {

// ReadContact takes these by position, so the order here and the indexes there must change
// together.
constexpr char kContactColumns[] = "id, number, name, fields, source, added_utc, changed_utc";

// Leaves groups empty, as they live in another table; AllContacts and ContactOf fill them in.
Contact ReadContact(const SqliteStatement& row) {
  Contact contact;
  contact.id = row.Integer(0);
  contact.number = row.Text(1);
  contact.name = row.Text(2);
  contact.fields = FieldsFromJson(row.Text(3));
  contact.source = row.Text(4);
  contact.addedUtc = row.Text(5);
  contact.changedUtc = row.Text(6);
  return contact;
}

std::vector<std::string> GroupsOf(SqliteDatabase& database, std::int64_t contact) {
  SqliteStatement query = database.Prepare(
      "SELECT g.name FROM group_members m JOIN contact_groups g ON g.id = m.contact_group "
      "WHERE m.contact = ? ORDER BY g.name");
  query.Bind(1, contact);
  std::vector<std::string> groups;
  while (query.Step()) groups.push_back(query.Text(0));
  return groups;
}

// Uses two queries in all, rather than one more for each contact: the first reads the contacts,
// the second hands out every membership by id.
std::vector<Contact> AllContacts(SqliteDatabase& database) {
  std::vector<Contact> contacts;
  std::unordered_map<std::int64_t, std::size_t> byId;
  SqliteStatement query =
      database.Prepare(std::string("SELECT ") + kContactColumns + " FROM contacts ORDER BY number");
  while (query.Step()) {
    contacts.push_back(ReadContact(query));
    // Holds positions, not pointers, because the vector may move its contacts as it grows.
    byId.emplace(contacts.back().id, contacts.size() - 1);
  }
  // Sorted by group name, so each contact's groups arrive in the same order as GroupsOf gives.
  SqliteStatement groups = database.Prepare(
      "SELECT m.contact, g.name FROM group_members m JOIN contact_groups g ON g.id = m.contact_group "
      "ORDER BY g.name");
  while (groups.Step()) {
    if (const auto found = byId.find(groups.Integer(0)); found != byId.end()) {
      contacts[found->second].groups.push_back(groups.Text(1));
    }
  }
  return contacts;
}

std::optional<Contact> ContactOf(SqliteDatabase& database, const std::string& number) {
  SqliteStatement query =
      database.Prepare(std::string("SELECT ") + kContactColumns + " FROM contacts WHERE number = ?");
  query.Bind(1, number);
  if (!query.Step()) return std::nullopt;
  Contact contact = ReadContact(query);
  contact.groups = GroupsOf(database, contact.id);
  return contact;
}

// Used where a number is about to be stored. Find, Edit and Remove only normalise, so there an
// unusable number is just one that is not kept.
std::string MobileNumber(const std::string& typed) {
  const std::string number = sms::NormaliseRecipient(Trimmed(typed));
  const sms::RecipientProblem problem = sms::CheckRecipient(number);
  if (problem != sms::RecipientProblem::None) {
    throw ContactError(Trimmed(typed) + " is not a mobile number (" + std::string(sms::RecipientProblemText(problem)) +
                       ")");
  }
  return number;
}

// Changes apply in turn, each seeing the result of those before it. From city=Tehran, the changes
// city= and plan=gold leave only plan=gold. A replaced value keeps its place in the order and a
// new field goes last. Names are trimmed, values are kept as given.
void ApplyFields(std::vector<ContactField>& fields, const std::vector<ContactField>& changes) {
  for (const ContactField& change : changes) {
    const std::string name = Trimmed(change.name);
    if (name.empty()) throw ContactError("a field needs a name (--field NAME=VALUE)");
    const auto kept = std::find_if(fields.begin(), fields.end(), [&](const ContactField& f) { return f.name == name; });
    if (change.value.empty()) {
      // Removing a field the contact lacks is no error.
      if (kept != fields.end()) fields.erase(kept);
    } else if (kept != fields.end()) {
      kept->value = change.value;
    } else {
      fields.push_back({name, change.value});
    }
  }
}

// The contact's name, fields and groups as change asks, written in the caller's transaction.
void WriteChange(SqliteDatabase& database, Contact& contact, const ContactChange& change) {
  // An unset name leaves the old one, while a set but blank one clears it.
  if (change.name) contact.name = Trimmed(*change.name);
  ApplyFields(contact.fields, change.fields);
  // The new time goes only to the row, not into contact, which is one reason callers read the
  // contact again afterwards.
  database.Prepare("UPDATE contacts SET name = ?, fields = ?, changed_utc = ? WHERE id = ?")
      .Bind(1, contact.name)
      .Bind(2, FieldsJson(contact.fields))
      .Bind(3, UtcText(UtcNow()))
      .Bind(4, contact.id)
      .Step();
  // Joins come before leaves, so a group named in both ends up left. Joining makes a missing
  // group; leaving one that does not exist throws.
  for (const std::string& group : change.joinGroups) {
    JoinGroup(database, contact.id, GroupId(database, CheckedGroupName(group), true));
  }
  for (const std::string& group : change.leaveGroups) {
    // Deletes nothing, without complaint, when the contact is not in the group.
    database.Prepare("DELETE FROM group_members WHERE contact_group = ? AND contact = ?")
        .Bind(1, GroupId(database, Trimmed(group), false))
        .Bind(2, contact.id)
        .Step();
  }
}

bool InAny(const Contact& contact, const std::vector<std::string>& groups) {
  return std::any_of(contact.groups.begin(), contact.groups.end(), [&](const std::string& group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
  });
}

}  // namespace

std::vector<Contact> ContactsDesk::Contacts() { return Guarded(journal_, AllContacts); }

std::optional<Contact> ContactsDesk::Find(const std::string& number) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    return ContactOf(database, sms::NormaliseRecipient(Trimmed(number)));
  });
}

std::vector<Contact> ContactsDesk::Chosen(const GroupChoice& choice) {
  if (choice.groups.empty()) throw ContactError("no group is chosen");
  return Guarded(journal_, [&](SqliteDatabase& database) {
    std::vector<std::string> groups;
    std::vector<std::string> except;
    for (const std::string& group : choice.groups) groups.push_back(Trimmed(group));
    for (const std::string& group : choice.exceptGroups) except.push_back(Trimmed(group));
    // The ids are not used: GroupId is called to throw for an unknown name. Without this, a
    // misspelt group would quietly choose nobody, and a misspelt exception would leave its people
    // in the list.
    for (const auto* names : {&groups, &except}) {
      for (const std::string& group : *names) GroupId(database, group, false);
    }
    std::vector<Contact> chosen;
    for (Contact& contact : AllContacts(database)) {
      // An exception outweighs a choice: with "work" chosen and "paused" excepted, a contact in
      // both stays out. Going by contact, not by group, lists someone in two chosen groups once.
      if (InAny(contact, groups) && !InAny(contact, except)) chosen.push_back(std::move(contact));
    }
    return chosen;
  });
}

Contact ContactsDesk::Add(const std::string& typed, const ContactChange& change) {
  const std::string number = MobileNumber(typed);
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    // Looked up inside the transaction that inserts, so the check and the insert belong together.
    if (ContactOf(database, number)) throw ContactError(number + " is kept already (contacts edit changes it)");
    const std::string now = UtcText(UtcNow());
    database.Prepare("INSERT INTO contacts (number, source, added_utc, changed_utc) VALUES (?, 'added', ?, ?)")
        .Bind(1, number)
        .Bind(2, now)
        .Bind(3, now)
        .Step();
    // The row starts with only its number, source and times. Reading it back supplies the id that
    // WriteChange needs for its update and its group rows.
    Contact contact = *ContactOf(database, number);
    WriteChange(database, contact, change);
    transaction.Commit();
    // Read again so that the answer has the groups just joined and the time as stored.
    return *ContactOf(database, number);
  });
}

Contact ContactsDesk::Edit(const std::string& typed, const ContactChange& change) {
  const std::string number = sms::NormaliseRecipient(Trimmed(typed));
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    std::optional<Contact> contact = ContactOf(database, number);
    if (!contact) throw ContactError(number + " is not kept (contacts add keeps it)");
    WriteChange(database, *contact, change);
    transaction.Commit();
    return *ContactOf(database, number);
  });
}

std::vector<std::string> ContactsDesk::Remove(const std::vector<std::string>& numbers) {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    SqliteStatement remove = database.Prepare("DELETE FROM contacts WHERE number = ?");
    std::vector<std::string> notKept;
    for (const std::string& typed : numbers) {
      const std::string number = sms::NormaliseRecipient(Trimmed(typed));
      // One prepared statement serves all the numbers; SQLite refuses new bindings on a stepped
      // statement until it is reset.
      remove.Reset();
      remove.Bind(1, number).Step();
      // Numbers not found are gathered in normalised form and do not stop the others from being
      // removed. A number given twice is deleted the first time and reported as not kept the
      // second.
      if (database.ChangedRows() == 0) notKept.push_back(number);
    }
    transaction.Commit();
    return notKept;
  });
}

RecipientTable ContactsDesk::ListOf(const GroupChoice& choice) {
  const std::vector<Contact> contacts = Chosen(choice);
  RecipientTable table;
  table.header = {"number", "name"};
  // Field columns follow the two fixed ones, which is why the loop over cells starts at 2.
  for (std::string& name : FieldNamesOf(contacts)) table.header.push_back(std::move(name));
  for (const Contact& contact : contacts) {
    std::vector<std::string> cells{contact.number, contact.name};
    for (std::size_t column = 2; column < table.header.size(); ++column) {
      const ContactField* field = FieldNamed(contact.fields, table.header[column]);
      cells.push_back(field != nullptr ? field->value : std::string());
    }
    // Rows are numbered as in a sheet whose header is row 1: the first contact, added while the
    // table is empty, gets 0 + 2 = 2.
    table.rows.push_back({table.rows.size() + 2, std::move(cells)});
  }
  return table;
}

std::vector<ContactGroup> ContactsDesk::Groups() {
  return Guarded(journal_, [&](SqliteDatabase& database) {
    // The LEFT JOIN keeps groups without members. COUNT(m.contact) passes over the NULL such a row
    // carries and gives 0, where COUNT(*) would give 1.
    SqliteStatement query = database.Prepare(
        "SELECT g.name, COUNT(m.contact) FROM contact_groups g LEFT JOIN group_members m ON m.contact_group = g.id "
        "GROUP BY g.id ORDER BY g.name");
    std::vector<ContactGroup> groups;
    while (query.Step()) groups.push_back({query.Text(0), static_cast<std::size_t>(query.Integer(1))});
    return groups;
  });
}

void ContactsDesk::AddGroup(const std::string& typed) {
  const std::string name = CheckedGroupName(typed);
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    // Asked first because GroupId would return an existing group's id without complaint.
    SqliteStatement taken = database.Prepare("SELECT 1 FROM contact_groups WHERE name = ?");
    taken.Bind(1, name);
    if (taken.Step()) throw ContactError("there is a group named \"" + name + "\" already");
    GroupId(database, name, true);
    transaction.Commit();
  });
}

void ContactsDesk::RenameGroup(const std::string& from, const std::string& typed) {
  const std::string to = CheckedGroupName(typed);
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    const std::int64_t id = GroupId(database, Trimmed(from), false);
    SqliteStatement taken = database.Prepare("SELECT id FROM contact_groups WHERE name = ?");
    taken.Bind(1, to);
    // Finding the same id means the group already has this name, perhaps typed with blanks around
    // it, and that is let through. Members refer to the id, so a rename leaves them in place.
    if (taken.Step() && taken.Integer(0) != id) throw ContactError("there is a group named \"" + to + "\" already");
    database.Prepare("UPDATE contact_groups SET name = ? WHERE id = ?").Bind(1, to).Bind(2, id).Step();
    transaction.Commit();
  });
}

void ContactsDesk::RemoveGroup(const std::string& name) {
  Guarded(journal_, [&](SqliteDatabase& database) {
    SqliteTransaction transaction(database);
    // An unknown name throws here; the DELETE alone would pass over it in silence.
    const std::int64_t id = GroupId(database, Trimmed(name), false);
    database.Prepare("DELETE FROM contact_groups WHERE id = ?").Bind(1, id).Step();
    transaction.Commit();
  });
}

}  // namespace smsdesk::sending
