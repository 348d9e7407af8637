// smsdesk-cli contacts import: a plain, CSV or XLSX list read as campaign new reads it, kept
// as contacts in one transaction, with what became of each row counted.
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "ContactActions.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// A refused row is named on the terminal this many times at most; --json names them all.
constexpr std::size_t kRefusedRowsShown = 20;

std::string LowerExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

RecipientTable ReadContactsList(const CommandRun& run, const std::string& file) {
  const std::string extension = LowerExtension(file);
  const auto& sheet = run.arguments.campaign.sheet;
  if (sheet && extension != ".xlsx") throw UsageError("--sheet is for a spreadsheet (.xlsx)");
  // The numbers' column, when named, also finds the header below any title rows.
  const ListLayout layout{sheet, std::nullopt, run.arguments.campaign.column};
  if (extension == ".xlsx") return ReadListFile(file, ListFormat::Xlsx, layout);
  if (extension == ".csv") return ReadListFile(file, ListFormat::Csv, layout);
  return ReadListFile(file, ListFormat::PlainText);
}

int RunContactsImport(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const std::string& file = *a.contacts.file;
  const RecipientTable table = ReadContactsList(run, file);
  SendJournal journal = OpenJournal(run);
  ImportOptions options;
  options.column = a.campaign.column;
  options.nameColumn = a.contacts.nameColumn;
  options.groups = a.contacts.groups;
  options.update = a.contacts.update;
  options.source = file;
  const ImportResult result = ContactsDesk(journal).Import(table, file, options);
  if (a.json) {
    nlohmann::json refused = nlohmann::json::array();
    for (const RefusedRow& row : result.refused) {
      refused.push_back({{"row", row.row}, {"number", row.number}, {"reason", row.reason}});
    }
    PrintJson(run, {{"command", "contacts import"}, {"file", file}, {"imported", result.imported},
                    {"merged", result.merged}, {"updated", result.updated}, {"invalid", result.invalid},
                    {"duplicates", result.duplicates}, {"refused", refused}});
    return kAccepted;
  }
  HumanPrinter(run).Fields({{"imported", std::to_string(result.imported)},
                            {"merged", std::to_string(result.merged)},
                            {"updated", std::to_string(result.updated)},
                            {"invalid", std::to_string(result.invalid)},
                            {"duplicates", std::to_string(result.duplicates)}});
  for (std::size_t at = 0; at < result.refused.size() && at < kRefusedRowsShown; ++at) {
    const RefusedRow& row = result.refused[at];
    run.err << "smsdesk-cli: " << Escaped(file) << ": row " << row.row << " (" << Escaped(row.number)
            << "): " << row.reason << '\n';
  }
  if (result.refused.size() > kRefusedRowsShown) {
    run.err << "smsdesk-cli: and " << result.refused.size() - kRefusedRowsShown << " more rows (--json names them all)\n";
  }
  return kAccepted;
}

}  // namespace

CommandDeclaration ContactsImportAction() {
  return {
      Command::Contacts,
      "import",
      "keep a list's rows as contacts",
      "Reads a plain (.txt), CSV (.csv) or spreadsheet (.xlsx) list as campaign new reads\n"
      "it and keeps its rows as contacts, in one transaction: the import is whole or not\n"
      "there.",
      "A column named name or «نام» (or --name-column) is the contact's name; the others\n"
      "are its fields, by their header names; a column named groups holds groups\n"
      "separated by \";\". A number already kept joins the groups and gains the fields it\n"
      "lacks; its name and fields stay unless --update. Prints how many rows were\n"
      "imported, merged, updated, invalid and duplicates; the refused rows are named.",
      {{"the FILE", {"FILE"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("FILE", a.contacts.file, "the list")->type_name("FILE");
        app.add_option("--column", a.campaign.column,
                       "the numbers' column, by header name or from 1 (default: the\n"
                       "first column of mobile numbers)")
            ->type_name("COL");
        app.add_option("--name-column", a.contacts.nameColumn,
                       "the names' column, by header name or from 1 (default: name\n"
                       "or «نام»)")
            ->type_name("COL");
        app.add_option("--sheet", a.campaign.sheet, "the spreadsheet's sheet (default: the first)")
            ->type_name("NAME");
        DeclareGroupOption(app, a, "every row joins this group, made when missing; may be\nrepeated");
        app.add_flag("--update", a.contacts.update, "a kept number takes the list's name and field values");
      },
      {},
      RunContactsImport,
  };
}

}  // namespace cli
