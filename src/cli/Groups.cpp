// smsdesk-cli groups list|add|rename|remove: the named groups of contacts.
#include <smsdesk/ContactsDesk.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "ContactActions.h"
#include "Printer.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// Checks the name on the way out, so a runner cannot pass on an unchecked one. The reference
// points into the run's arguments and lives as long as they do; at() throws if no name stands at
// that position.
const std::string& NameAt(const CommandRun& run, std::size_t at) {
  const std::string& name = run.arguments.contacts.names.at(at);
  CheckSendableText(name, "the group's name");
  return name;
}

// Called after the change is made, so a change that throws is not reported as done. JSON names
// just the command, and the sentence in said is for the human form. Returning the status lets a
// runner end with this call.
int Done(const CommandRun& run, const char* command, const std::string& said) {
  if (run.arguments.json) {
    PrintJson(run, {{"command", command}});
  } else {
    run.err << "smsdesk-cli: " << said << '\n';
  }
  return kAccepted;
}

int RunGroupsList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  // The desk is a temporary that ends with this statement; the groups are kept in a vector of
  // their own.
  const std::vector<ContactGroup> groups = ContactsDesk(journal).Groups();
  if (run.arguments.json) {
    nlohmann::json listed = nlohmann::json::array();
    for (const ContactGroup& group : groups) listed.push_back({{"name", group.name}, {"contacts", group.members}});
    PrintJson(run, {{"command", "groups list"}, {"groups", listed}});
    return kAccepted;
  }
  std::vector<std::vector<std::string>> rows;
  // Names are escaped for the table, while the JSON above carries them as they are.
  for (const ContactGroup& group : groups) rows.push_back({Escaped(group.name), std::to_string(group.members)});
  HumanPrinter(run).Table({"group", "contacts"}, rows);
  return kAccepted;
}

int RunGroupsAdd(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  // The name is checked while the argument is made, so a name that cannot be sent is refused
  // before AddGroup runs, though after the journal was opened.
  ContactsDesk(journal).AddGroup(NameAt(run, 0));
  return Done(run, "groups add", "group " + Escaped(NameAt(run, 0)) + " made");
}

int RunGroupsRename(const CommandRun& run) {
  // Tested before the journal is opened. NameAt would notice a missing name but not a third one.
  if (run.arguments.contacts.names.size() != 2) throw UsageError("groups rename needs the OLD and the NEW name");
  SendJournal journal = OpenJournal(run);
  // Position 0 is the old name and 1 the new one, in the order they were typed.
  ContactsDesk(journal).RenameGroup(NameAt(run, 0), NameAt(run, 1));
  return Done(run, "groups rename", "group " + Escaped(NameAt(run, 0)) + " is now " + Escaped(NameAt(run, 1)));
}

int RunGroupsRemove(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  ContactsDesk(journal).RemoveGroup(NameAt(run, 0));
  return Done(run, "groups remove", "group " + Escaped(NameAt(run, 0)) + " removed; its contacts are kept");
}

// The option fills a list because groups rename shares the same field; expected(1) holds add and
// remove to a single name, the one NameAt(run, 0) reads.
void DeclareName(CLI::App& app, CliArguments& a) {
  app.add_option("NAME", a.contacts.names, "the group's name")->type_name("NAME")->expected(1);
}

}  // namespace

CommandDeclaration GroupsListAction() {
  return {
      Command::Groups, "list", "the groups and how many contacts each has", "Prints the groups by name.", "",
      {}, {}, {}, RunGroupsList,
  };
}

CommandDeclaration GroupsAddAction() {
  return {
      Command::Groups, "add", "make an empty group",
      "Makes a group; contacts join it with contacts add, edit or import --group.",
      "A group's name cannot hold \";\", which separates a contact's groups in an export.",
      {{"the group's NAME", {"NAME"}}}, DeclareName, {}, RunGroupsAdd,
  };
}

// Declares its own NAME option, since DeclareName allows one value and this action needs two.
CommandDeclaration GroupsRenameAction() {
  return {
      Command::Groups,
      "rename",
      "give a group another name",
      "Renames the group OLD to NEW; its contacts stay in it.",
      "",
      {{"the OLD and NEW names", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        // Both values go into the same list in typed order, which RunGroupsRename relies on to
        // tell OLD from NEW.
        app.add_option("NAME", a.contacts.names, "OLD and NEW")->type_name("OLD NEW")->expected(2);
      },
      {},
      RunGroupsRename,
  };
}

CommandDeclaration GroupsRemoveAction() {
  return {
      Command::Groups, "remove", "remove a group, keeping its contacts",
      "Removes the group; its contacts stay, in their other groups.", "",
      {{"the group's NAME", {"NAME"}}}, DeclareName, {}, RunGroupsRemove,
  };
}

}  // namespace cli
