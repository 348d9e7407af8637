/*
 * Describes the three commands that work on kept contacts, groups and templates. Each is a plain
 * value whose work lies in its list of actions; the command itself declares no options and needs
 * no arguments.
 */
#include "ContactActions.h"
#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration ContactsCommand() {
  // The initialiser goes by position: the two empty braces stand where other commands put their
  // required arguments and their option-declaring function. Dropping one would move the actions
  // into the wrong place; the two commands below are laid out the same way.
  return {
      Command::Contacts,
      "contacts",
      "the people you send to, kept with their names, fields and groups",
      "Contacts are kept in the send journal's file: one per mobile number, with a name,\n"
      "the other columns of the list they came from, and any number of groups.",
      "Numbers are read as send reads them: 0912 123 4567 and +989121234567 are one.",
      {},
      {},
      {ContactsImportAction(), ContactsListAction(), ContactsAddAction(), ContactsEditAction(),
       ContactsRemoveAction(), ContactsExportAction()},
  };
}

CommandDeclaration GroupsCommand() {
  return {
      Command::Groups,
      "groups",
      "the named groups of contacts a campaign can be sent to",
      "Groups of contacts; a contact may be in many. Removing a group keeps its contacts.",
      "",
      {},
      {},
      {GroupsListAction(), GroupsAddAction(), GroupsRenameAction(), GroupsRemoveAction()},
  };
}

CommandDeclaration TemplateCommand() {
  return {
      Command::Template,
      "template",
      "message texts kept by name, for send and campaign new --template",
      "Message texts kept in the send journal's file; send, parts and campaign new take\n"
      "one with --template NAME in place of --text.",
      "A template's {fields} are checked when a campaign is planned with it.",
      {},
      {},
      {TemplateAddAction(), TemplateListAction(), TemplateShowAction(), TemplateRemoveAction()},
  };
}

}  // namespace cli
