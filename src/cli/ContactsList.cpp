// smsdesk-cli contacts list and contacts export: the kept contacts, all or a group's,
// found as typed (--search), printed or written to a file for other programs.
#include <smsdesk/ContactSearch.h>
#include <smsdesk/ContactsDesk.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "ContactActions.h"
#include "Printer.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// Both actions get their contacts here, so list and export given the same options pick the same
// ones. The groups narrow first and the search runs over what they left, so with both options a
// contact has to pass both. The result is a vector of its own that the callers can go on using.
std::vector<Contact> ChosenContacts(const CommandRun& run, SendJournal& journal) {
  const ContactArguments& c = run.arguments.contacts;
  ContactsDesk desk(journal);
  std::vector<Contact> contacts = c.groups.empty() ? desk.Contacts() : desk.Chosen({c.groups, {}});
  // Without --search the contacts go back in the order the desk gave them.
  if (!c.search) return contacts;
  std::vector<Contact> found;
  // Matching yields positions in contacts, and found takes their order. Each contact is moved out,
  // not copied, so a position must come up once: a second visit would find a contact already
  // emptied.
  for (const std::size_t index : ContactSearch(contacts).Matching(*c.search)) found.push_back(std::move(contacts[index]));
  return found;
}

// The separator goes in front of a text once joined holds something, so none is left at the end:
// "a" and "b" with ", " become "a, b", one text stays as it is, and no texts give an empty string.
std::string Joined(const std::vector<std::string>& texts, const char* between) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : between) + text;
  return joined;
}

// The two forms part after the contacts are chosen: JSON carries the count inside its document,
// while the human form sends it to run.err, apart from the table.
int RunContactsList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const std::vector<Contact> contacts = ChosenContacts(run, journal);
  if (run.arguments.json) {
    nlohmann::json listed = nlohmann::json::array();
    for (const Contact& contact : contacts) listed.push_back(ContactJson(contact));
    PrintJson(run, {{"command", "contacts list"}, {"contacts", listed}, {"count", contacts.size()}});
    return kAccepted;
  }
  std::vector<std::vector<std::string>> rows;
  for (const Contact& contact : contacts) {
    std::vector<std::string> fields;
    for (const ContactField& field : contact.fields) fields.push_back(field.name + "=" + field.value);
    // The cells must keep the order of the headings given to Table below. Groups and fields are
    // joined first and escaped as one text, so fields city=Qom and age=30 make the single cell
    // "city=Qom; age=30".
    rows.push_back({contact.number, Escaped(contact.name), Escaped(Joined(contact.groups, ", ")),
                    Escaped(Joined(fields, "; "))});
  }
  HumanPrinter(run).Table({"number", "name", "groups", "fields"}, rows);
  run.err << "smsdesk-cli: " << contacts.size() << (contacts.size() == 1 ? " contact\n" : " contacts\n");
  return kAccepted;
}

int RunContactsExport(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const std::vector<Contact> contacts = ChosenContacts(run, journal);
  // Dereferenced without a test: this relies on FILE having been given, which ContactsExportAction
  // lists among the needed arguments.
  const std::string& file = *run.arguments.contacts.file;
  // The writing comes before either report, so if Export throws, neither form says that a file was
  // written.
  ContactsDesk::Export(file, contacts);
  if (run.arguments.json) {
    PrintJson(run, {{"command", "contacts export"}, {"file", file}, {"count", contacts.size()}});
  } else {
    run.err << "smsdesk-cli: " << contacts.size() << (contacts.size() == 1 ? " contact" : " contacts")
            << " written to " << Escaped(file) << '\n';
  }
  return kAccepted;
}

// Fills the groups and search arguments that ChosenContacts reads. Both actions declare them
// through this function, so a new way of choosing belongs here and in ChosenContacts together.
void DeclareChoice(CLI::App& app, CliArguments& a) {
  DeclareGroupOption(app, a, "only the contacts of this group; may be repeated");
  app.add_option("--search", a.contacts.search,
                 "only the contacts whose name, number or fields hold every word\n"
                 "of TEXT, as typed in Persian or Arabic letters and digits")
      ->type_name("TEXT");
}

}  // namespace

// The initialisers go by position, so the empty braces hold places and cannot be dropped.
CommandDeclaration ContactsListAction() {
  return {
      Command::Contacts,
      "list",
      "the kept contacts, all or a group's, or those found",
      "Prints the kept contacts by number, with their names, groups and fields.",
      "--search folds what people type: ي and ى are ی, ك is ک, the zero-width non-joiner\n"
      "and tatweel are ignored, and Persian and Arabic digits are ASCII.",
      {},
      DeclareChoice,
      {},
      RunContactsList,
  };
}

CommandDeclaration ContactsExportAction() {
  return {
      Command::Contacts,
      "export",
      "write contacts to a CSV or spreadsheet file",
      "Writes the contacts (all, a group's, or those found) to FILE: a spreadsheet when its\n"
      "name ends in .xlsx, else CSV (UTF-8 with a byte order mark).",
      "The columns are number, name, each field and groups, so contacts import reads the\n"
      "file back. A CSV cell starting with = + - @, a tab or a carriage return gets a\n"
      "leading ' so no spreadsheet program runs it as a formula.",
      {{"the FILE", {"FILE"}}},
      [](CLI::App& app, CliArguments& a) {
        // FILE belongs to export alone, which is why this action wraps DeclareChoice in a lambda
        // where list passes it directly.
        app.add_option("FILE", a.contacts.file, "the file to write")->type_name("FILE");
        DeclareChoice(app, a);
      },
      {},
      RunContactsExport,
  };
}

}  // namespace cli
