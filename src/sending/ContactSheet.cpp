// Contacts written out for other programs, in the columns an import reads back: number,
// name, each field and the groups.
#include "ContactRows.h"
#include "ContactsDesk.h"
#include "ReportExport.h"

namespace smsdesk::sending {

namespace {

// The field columns are the union over all the contacts given, so the header has to be settled
// before the first row is built.
Sheet ContactSheet(const std::vector<Contact>& contacts) {
  Sheet sheet;
  const std::vector<std::string> fieldNames = FieldNamesOf(contacts);
  sheet.header = {"number", "name"};
  sheet.header.insert(sheet.header.end(), fieldNames.begin(), fieldNames.end());
  sheet.header.push_back("groups");
  for (const Contact& contact : contacts) {
    std::vector<std::string> row{contact.number, contact.name};
    for (const std::string& name : fieldNames) {
      const ContactField* field = FieldNamed(contact.fields, name);
      // A contact without this field still gets an empty cell; otherwise its later cells would
      // slide under the wrong headings.
      row.push_back(field != nullptr ? field->value : std::string());
    }
    std::string groups;
    // Groups "friends" and "work" give "friends; work", and no groups give an empty cell.
    for (const std::string& group : contact.groups) groups += (groups.empty() ? "" : "; ") + group;
    row.push_back(std::move(groups));
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

bool EndsWithXlsx(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // Lowered so that "LIST.XLSX" counts too. The cast to unsigned char is needed because tolower is
  // undefined for negative values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xlsx";
}

}  // namespace

void ContactsDesk::Export(const std::filesystem::path& file, const std::vector<Contact>& contacts) {
  const Sheet sheet = ContactSheet(contacts);
  // Any other extension, or none, gets CSV.
  if (EndsWithXlsx(file)) {
    WriteXlsxFile(file, sheet);
  } else {
    WriteCsvFile(file, sheet);
  }
}

}  // namespace smsdesk::sending
