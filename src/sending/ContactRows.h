// How a contact's row is written and read, shared by the desk's calls and the import: its
// fields as JSON in the list's order, and groups found or made by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/ContactsDesk.h>

#include "Sqlite.h"

namespace smsdesk::sending {

// [["city", "Tehran"], ...]: an array of pairs keeps the columns' order.
std::string FieldsJson(const std::vector<ContactField>& fields);
std::vector<ContactField> FieldsFromJson(const std::string& json);

// The name trimmed; throws ContactError when it is blank or holds ";" (which joins a
// contact's groups in an exported cell).
std::string CheckedGroupName(const std::string& name);

// The group's id; made when missing and make is set, else ContactError.
std::int64_t GroupId(SqliteDatabase& database, const std::string& name, bool make);

void JoinGroup(SqliteDatabase& database, std::int64_t contact, std::int64_t group);

// The field named so, or nothing.
const ContactField* FieldNamed(const std::vector<ContactField>& fields, const std::string& name);

// Every field name of the contacts, in the order each first appears.
std::vector<std::string> FieldNamesOf(const std::vector<Contact>& contacts);

}  // namespace smsdesk::sending
