// smsdesk-cli template add|list|show|remove: message texts kept by name.
#include <smsdesk/ContactsDesk.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "ContactActions.h"
#include "MessageParts.h"
#include "Printer.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// at(0) throws when no name was parsed, so only actions that declare NAME may call this. The
// returned reference points into the run's arguments and lives as long as they do.
const std::string& TemplateName(const CommandRun& run) {
  const std::string& name = run.arguments.contacts.names.at(0);
  CheckSendableText(name, "the template's name");
  return name;
}

// The parts are counted from the kept text with its {field} marks unfilled, so a filled message
// may take more or fewer.
nlohmann::json TemplateJson(const SavedTemplate& saved) {
  return {{"name", saved.name}, {"text", saved.text}, {"parts", sms::CountMessageParts(saved.text).parts}};
}

int RunTemplateAdd(const CommandRun& run) {
  // The text is obtained before the journal is opened, so if that throws, the store has not been
  // touched.
  const std::string text = MessageText(run);
  SendJournal journal = OpenJournal(run);
  ContactsDesk(journal).AddTemplate(TemplateName(run), text);
  if (run.arguments.json) {
    // Looks the template up again, so the JSON tells what the store holds, not what was typed.
    PrintJson(run, {{"command", "template add"}, {"template", TemplateJson(*ContactsDesk(journal).FindTemplate(TemplateName(run)))}});
  } else {
    // The confirmation goes to standard error, which keeps standard output free of anything but
    // results.
    run.err << "smsdesk-cli: template " << Escaped(TemplateName(run)) << " kept (" << sms::CountMessageParts(text).parts
            << " SMS parts without its fields)\n";
  }
  return kAccepted;
}

int RunTemplateList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  const std::vector<SavedTemplate> templates = ContactsDesk(journal).Templates();
  if (run.arguments.json) {
    // Starts as an array, so that with no templates kept the JSON has [] and not null.
    nlohmann::json listed = nlohmann::json::array();
    for (const SavedTemplate& saved : templates) listed.push_back(TemplateJson(saved));
    PrintJson(run, {{"command", "template list"}, {"templates", listed}});
    return kAccepted;
  }
  std::vector<std::vector<std::string>> rows;
  for (const SavedTemplate& saved : templates) {
    // Escaping keeps a text of several lines on a single table row.
    rows.push_back({Escaped(saved.name), std::to_string(sms::CountMessageParts(saved.text).parts), Escaped(saved.text)});
  }
  HumanPrinter(run).Table({"template", "parts", "text"}, rows);
  return kAccepted;
}

int RunTemplateShow(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  ContactsDesk desk(journal);
  // Read before the form of the output is chosen: if this throws, neither form has printed
  // anything.
  const std::string text = desk.TemplateText(TemplateName(run));
  if (run.arguments.json) {
    PrintJson(run, {{"command", "template show"}, {"template", TemplateJson(*desk.FindTemplate(TemplateName(run)))}});
  } else {
    // Unlike the list, this prints the text unescaped, with its own line breaks, and adds one
    // newline that is not part of it.
    run.out << text << '\n';
  }
  return kAccepted;
}

int RunTemplateRemove(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  ContactsDesk(journal).RemoveTemplate(TemplateName(run));
  if (run.arguments.json) {
    // The JSON answer carries the command but not the removed name, which only the other branch
    // tells.
    PrintJson(run, {{"command", "template remove"}});
  } else {
    run.err << "smsdesk-cli: template " << Escaped(TemplateName(run)) << " removed\n";
  }
  return kAccepted;
}

// The target is a vector, and expected(1) holds it to the one value TemplateName reads. The option
// is not marked required here; the needs entry of each action says that NAME must be given.
void DeclareName(CLI::App& app, CliArguments& a) {
  app.add_option("NAME", a.contacts.names, "the template's name")->type_name("NAME")->expected(1);
}

}  // namespace

// The values follow the field order of CommandDeclaration. The true in the second need makes it
// exclusive, so --text and --text-file together are refused, and the {} before the run is the
// empty list of actions.
CommandDeclaration TemplateAddAction() {
  return {
      Command::Template,
      "add",
      "keep a message text by name",
      "Keeps the text of --text or --text-file as the template NAME.",
      "{field} in it is each contact's or row's value when a campaign is planned with it.",
      {{"the template's NAME", {"NAME"}}, {"the text", {"--text", "--text-file"}, true}},
      [](CLI::App& app, CliArguments& a) {
        DeclareName(app, a);
        DeclareMessageTextOptions(app, a);
      },
      {},
      RunTemplateAdd,
  };
}

// The three empty braces are needs, declareOptions and actions. declareOptions is then an empty
// std::function, which throws if it is called without a test.
CommandDeclaration TemplateListAction() {
  return {
      Command::Template, "list", "the kept templates", "Prints the templates by name with their SMS parts.", "",
      {}, {}, {}, RunTemplateList,
  };
}

CommandDeclaration TemplateShowAction() {
  return {
      Command::Template, "show", "print a template's text", "Prints the template's text as it is kept.", "",
      {{"the template's NAME", {"NAME"}}}, DeclareName, {}, RunTemplateShow,
  };
}

CommandDeclaration TemplateRemoveAction() {
  return {
      Command::Template, "remove", "forget a template", "Forgets the template.", "",
      {{"the template's NAME", {"NAME"}}}, DeclareName, {}, RunTemplateRemove,
  };
}

}  // namespace cli
