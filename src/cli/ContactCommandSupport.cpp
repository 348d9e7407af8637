// What the contacts, groups and template actions share: their errors as usage errors and
// a contact as JSON.
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/ReportExport.h>

#include "CampaignCommands.h"
#include "ContactActions.h"

namespace cli {

using namespace smsdesk::sending;

int RunContactsCommand(const CommandRun& run) {
  try {
    return ChosenAction(run).run(run);
  } catch (const ContactError& error) {
    throw UsageError(error.what());
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  } catch (const ExportError& error) {
    throw UsageError(error.what());
  }
}

nlohmann::json ContactJson(const Contact& contact) {
  nlohmann::json fields = nlohmann::json::object();
  for (const ContactField& field : contact.fields) fields[field.name] = field.value;
  return {{"number", contact.number}, {"name", contact.name}, {"fields", fields}, {"groups", contact.groups}};
}

void DeclareGroupOption(CLI::App& app, CliArguments& a, const char* help) {
  app.add_option("--group", a.contacts.groups, help)->type_name("NAME");
}

}  // namespace cli
