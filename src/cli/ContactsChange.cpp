// smsdesk-cli contacts add, edit and remove: one contact at a time, by its number.
#include <smsdesk/ContactsDesk.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "ContactActions.h"
#include "Printer.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

ContactChange ChangeOf(const ContactArguments& c) {
  ContactChange change;
  if (c.name) {
    CheckSendableText(*c.name, "--name");
    change.name = c.name;
  }
  for (const std::string& field : c.fields) {
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw UsageError("--field takes NAME=VALUE (an empty VALUE removes the field), not \"" + Escaped(field) + "\"");
    }
    CheckSendableText(field, "--field");
    change.fields.push_back({field.substr(0, equals), field.substr(equals + 1)});
  }
  change.joinGroups = c.groups;
  change.leaveGroups = c.ungroup;
  return change;
}

int PrintContact(const CommandRun& run, const char* command, const Contact& contact) {
  if (run.arguments.json) {
    PrintJson(run, {{"command", command}, {"contact", ContactJson(contact)}});
    return kAccepted;
  }
  std::string fields;
  for (const ContactField& field : contact.fields) fields += (fields.empty() ? "" : "; ") + field.name + "=" + field.value;
  std::string groups;
  for (const std::string& group : contact.groups) groups += (groups.empty() ? "" : ", ") + group;
  HumanPrinter(run).Fields(
      {{"number", contact.number}, {"name", Escaped(contact.name)}, {"fields", Escaped(fields)}, {"groups", Escaped(groups)}});
  return kAccepted;
}

int RunContactsAdd(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const ContactArguments& c = run.arguments.contacts;
  return PrintContact(run, "contacts add", ContactsDesk(journal).Add(c.numbers.front(), ChangeOf(c)));
}

int RunContactsEdit(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const ContactArguments& c = run.arguments.contacts;
  return PrintContact(run, "contacts edit", ContactsDesk(journal).Edit(c.numbers.front(), ChangeOf(c)));
}

int RunContactsRemove(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const std::vector<std::string>& numbers = run.arguments.contacts.numbers;
  const std::vector<std::string> notKept = ContactsDesk(journal).Remove(numbers);
  const std::size_t removed = numbers.size() - notKept.size();
  if (run.arguments.json) {
    PrintJson(run, {{"command", "contacts remove"}, {"removed", removed}, {"notKept", notKept}});
    return kAccepted;
  }
  for (const std::string& number : notKept) run.err << "smsdesk-cli: " << Escaped(number) << " was not kept\n";
  run.err << "smsdesk-cli: " << removed << (removed == 1 ? " contact" : " contacts") << " removed\n";
  return kAccepted;
}

void DeclareChange(CLI::App& app, CliArguments& a) {
  app.add_option("NUMBER", a.contacts.numbers, "the contact's number")->type_name("NUMBER")->expected(1);
  app.add_option("--name", a.contacts.name, "the contact's name")->type_name("NAME");
  app.add_option("--field", a.contacts.fields,
                 "a field of the contact, such as city=Shiraz (an empty VALUE\n"
                 "removes it); may be repeated")
      ->type_name("NAME=VALUE");
  DeclareGroupOption(app, a, "the contact joins this group, made when missing; may be\nrepeated");
}

}  // namespace

CommandDeclaration ContactsAddAction() {
  return {
      Command::Contacts, "add", "keep one contact", "Keeps a new contact: a mobile number not kept yet.", "",
      {{"the contact's NUMBER", {"NUMBER"}}}, DeclareChange, {}, RunContactsAdd,
  };
}

CommandDeclaration ContactsEditAction() {
  return {
      Command::Contacts,
      "edit",
      "change a kept contact",
      "Changes a kept contact's name, fields and groups; what is not given stays.",
      "",
      {{"the contact's NUMBER", {"NUMBER"}}},
      [](CLI::App& app, CliArguments& a) {
        DeclareChange(app, a);
        app.add_option("--ungroup", a.contacts.ungroup, "the contact leaves this group; may be repeated")
            ->type_name("NAME");
      },
      {},
      RunContactsEdit,
  };
}

CommandDeclaration ContactsRemoveAction() {
  return {
      Command::Contacts,
      "remove",
      "forget contacts",
      "Forgets the contacts of the numbers, with their groups' memberships; campaigns made\n"
      "from them keep their recipients.",
      "",
      {{"numbers", {"NUMBER"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NUMBER", a.contacts.numbers, "numbers to forget")->type_name("NUMBER");
      },
      {},
      RunContactsRemove,
  };
}

}  // namespace cli
