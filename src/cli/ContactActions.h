// The actions of smsdesk-cli contacts, groups and template, each declared in the file of its
// run: import in ContactsImport.cpp, list and export in ContactsList.cpp, add, edit and
// remove in ContactsChange.cpp, the groups' in Groups.cpp and the templates' in Templates.cpp.
#pragma once

#include <nlohmann/json.hpp>

#include <smsdesk/ContactsDesk.h>

#include "Commands.h"
#include "commands/CommandDeclaration.h"

namespace cli {

CommandDeclaration ContactsImportAction();
CommandDeclaration ContactsListAction();
CommandDeclaration ContactsAddAction();
CommandDeclaration ContactsEditAction();
CommandDeclaration ContactsRemoveAction();
CommandDeclaration ContactsExportAction();
CommandDeclaration GroupsListAction();
CommandDeclaration GroupsAddAction();
CommandDeclaration GroupsRenameAction();
CommandDeclaration GroupsRemoveAction();
CommandDeclaration TemplateAddAction();
CommandDeclaration TemplateListAction();
CommandDeclaration TemplateShowAction();
CommandDeclaration TemplateRemoveAction();

// Runs the chosen action of contacts, groups or template; what the contacts cannot do as
// asked, and a list or file that cannot be read or written, is a usage error.
int RunContactsCommand(const CommandRun& run);

// {"number", "name", "fields": {NAME: VALUE}, "groups": [...]}
nlohmann::json ContactJson(const smsdesk::sending::Contact& contact);

// The --group options of an action that may be given a group.
void DeclareGroupOption(CLI::App& app, CliArguments& a, const char* help);

}  // namespace cli
