// The contacts a business sends to, their groups and its saved message texts, kept in the
// send journal's file beside the campaigns. The front doors (the window's phone book and
// smsdesk-cli) keep them through this one class, as they send through SendingDesk; its
// errors are ContactError (what was asked cannot be done), ListFileError (a
// list to import cannot be read) and JournalError (the file cannot be used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <smsdesk/CampaignReport.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

class ContactError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ContactField {
  std::string name;  // the list's column it came from
  std::string value;

  friend bool operator==(const ContactField&, const ContactField&) = default;
};

struct Contact {
  std::int64_t id = 0;
  std::string number;  // normalised, a mobile number; one contact per number
  std::string name;
  std::vector<ContactField> fields;  // in the order of the list they came from
  std::vector<std::string> groups;   // by name
  std::string source;                // the file it was first imported from, or "added"
  std::string addedUtc;
  std::string changedUtc;
};

// What contacts add and contacts edit change. A field with an empty value is removed.
struct ContactChange {
  std::optional<std::string> name;
  std::vector<ContactField> fields;
  std::vector<std::string> joinGroups;   // made when missing
  std::vector<std::string> leaveGroups;  // must exist
};

struct ImportOptions {
  std::optional<std::string> column;      // of the numbers, as campaign new takes it
  std::optional<std::string> nameColumn;  // without it, a column named "name" or «نام»
  std::vector<std::string> groups;        // every imported row joins them; made when missing
  // A number already kept takes the list's name and field values; without it the kept ones
  // stay and only blanks are filled.
  bool update = false;
  std::string source;  // what the contacts' source says
};

struct RefusedRow {
  std::size_t row = 0;
  std::string number;  // as the list holds it
  std::string reason;
};

struct ImportResult {
  std::size_t imported = 0;    // new contacts
  std::size_t merged = 0;      // kept numbers: groups joined, blanks filled
  std::size_t updated = 0;     // kept numbers whose name or fields the list changed (update)
  std::size_t invalid = 0;     // rows whose number is not a mobile number
  std::size_t duplicates = 0;  // rows whose number an earlier row of the list holds
  std::vector<RefusedRow> refused;  // the invalid and duplicate rows, in the list's order
};

struct ContactGroup {
  std::string name;
  std::size_t members = 0;
};

// The contacts of any of groups, less those of any of exceptGroups.
struct GroupChoice {
  std::vector<std::string> groups;
  std::vector<std::string> exceptGroups;
};

// A campaign's list of chosen groups, as smsdesk-cli campaign new --group and the campaign
// dialog plan it.
struct GroupList {
  RecipientTable table;  // as ListOf gives it
  std::string source;    // what the campaign's source says: "group customers, vip except staff"
};

struct SavedTemplate {
  std::string name;
  std::string text;
  std::string changedUtc;
};

class ContactsDesk {
 public:
  // The journal must outlive the desk.
  explicit ContactsDesk(SendJournal& journal) : journal_(journal) {}

  // By number.
  std::vector<Contact> Contacts();
  std::optional<Contact> Find(const std::string& number);  // normalised first
  // Throws ContactError when a group is not there, or none is chosen.
  std::vector<Contact> Chosen(const GroupChoice& choice);

  // Throws ContactError when the number is not a mobile number or is kept already.
  Contact Add(const std::string& number, const ContactChange& change);
  // Throws ContactError when the number is not kept or a group to leave is not there.
  Contact Edit(const std::string& number, const ContactChange& change);
  // Removes the kept ones in one transaction; returns the numbers that were not kept.
  std::vector<std::string> Remove(const std::vector<std::string>& numbers);

  // The table's rows as contacts, in one transaction: whole or not there. Throws
  // ListFileError when the table has no column of numbers or no such name column.
  ImportResult Import(const RecipientTable& table, const std::string& fileName, const ImportOptions& options);

  // The report's recipients whose final state is one of states (without states: every
  // final state but delivered) joined to group, with their fields from the campaign's list;
  // numbers not kept yet become contacts. Throws ContactError when no recipient is in them.
  ImportResult SaveReportGroup(const CampaignReport& report, const std::optional<std::set<std::int32_t>>& states,
                               const std::string& group);

  // The chosen contacts as a list a campaign is planned from: the columns number, name and
  // every field of theirs, one row each (row 2 the first, as under a header).
  RecipientTable ListOf(const GroupChoice& choice);
  // The same list with the name its campaign's source goes by. Throws ContactError as Chosen.
  GroupList CampaignListOf(const GroupChoice& choice);

  // CSV (formula-safe) or, for a name ending .xlsx, XLSX. Throws ExportError.
  static void Export(const std::filesystem::path& file, const std::vector<Contact>& contacts);

  std::vector<ContactGroup> Groups();  // by name
  // Each throws ContactError: a blank name or one holding ";", a name taken, a group not there.
  void AddGroup(const std::string& name);
  void RenameGroup(const std::string& from, const std::string& to);
  void RemoveGroup(const std::string& name);  // its contacts stay

  std::vector<SavedTemplate> Templates();  // by name
  std::optional<SavedTemplate> FindTemplate(const std::string& name);
  // Throws ContactError when the name is blank or taken, or the text is empty.
  void AddTemplate(const std::string& name, const std::string& text);
  void RemoveTemplate(const std::string& name);  // throws ContactError when not there
  // The saved text, or ContactError naming the templates there are.
  std::string TemplateText(const std::string& name);

 private:
  SendJournal& journal_;
};

// A refusal of a group's list (MakePlan's of ListOf's table) as the reader wrote it, with its
// row named by the contact's number: a group's list has no rows a person could look up.
std::string NamingContact(const RecipientTable& groupList, const ListFileError& error);

}  // namespace smsdesk::sending
