/*
 * Turns a contact's fields into JSON text and back, and finds, makes and joins groups through the
 * database it is handed. FieldsJson and FieldsFromJson are a pair: what the first writes, the
 * second reads in the same order. The group functions begin no transaction of their own, so a
 * caller that needs several of them to succeed together must hold one.
 */
#include "ContactRows.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "CellText.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// A JSON string of well-formed UTF-8 (as every list reader hands it over), written directly:
// an import writes one per contact, and a document built for it costs more than the insert.
void AppendJsonString(std::string& json, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  json += '"';
}

// As sms::IsWellFormedUtf8 says, without building the text again for each field.
bool WellFormed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    if (!sequence.wellFormed) return false;
    at += sequence.length;
  }
  return true;
}

}  // namespace

std::string FieldsJson(const std::vector<ContactField>& fields) {
  // AppendJsonString copies bytes unchecked, so a single ill-formed name or value sends the whole
  // list through the library instead. Its replace handler puts U+FFFD for bad bytes, where the
  // default one would throw.
  if (!std::all_of(fields.begin(), fields.end(), [](const ContactField& field) {
        return WellFormed(field.name) && WellFormed(field.value);
      })) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const ContactField& field : fields) pairs.push_back({field.name, field.value});
    return pairs.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string json = "[";
  json.reserve(64);
  for (const ContactField& field : fields) {
    // A size above 1 means a pair already follows the opening bracket. No fields give [], and two
    // give [["city","Tehran"],["plan","gold"]].
    if (json.size() > 1) json += ',';
    json += '[';
    AppendJsonString(json, field.name);
    json += ',';
    AppendJsonString(json, field.value);
    json += ']';
  }
  return json + "]";
}

std::vector<ContactField> FieldsFromJson(const std::string& json) {
  std::vector<ContactField> fields;
  // With exceptions off, text that does not parse comes back as a discarded value, which is not an
  // array, so the contact simply has no fields.
  const nlohmann::json pairs = nlohmann::json::parse(json, nullptr, false);
  if (!pairs.is_array()) return fields;
  for (const nlohmann::json& pair : pairs) {
    // Each pair is judged alone: one of the wrong shape is skipped and the rest are still read.
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      fields.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    }
  }
  return fields;
}

std::string CheckedGroupName(const std::string& name) {
  std::string trimmed = Trimmed(name);
  if (trimmed.empty()) throw ContactError("a group needs a name");
  if (trimmed.find(';') != std::string::npos) {
    throw ContactError("a group's name cannot hold \";\" (it joins a contact's groups in an export): " + trimmed);
  }
  return trimmed;
}

std::int64_t GroupId(SqliteDatabase& database, const std::string& name, bool make) {
  SqliteStatement find = database.Prepare("SELECT id FROM contact_groups WHERE name = ?");
  // The name is compared as given, so callers trim it first.
  find.Bind(1, name);
  if (find.Step()) return find.Integer(0);
  if (!make) throw ContactError("there is no group named \"" + name + "\"");
  database.Prepare("INSERT INTO contact_groups (name) VALUES (?)").Bind(1, name).Step();
  // Read straight after the insert, before another insert on this connection can change it.
  return database.LastInsertedRow();
}

void JoinGroup(SqliteDatabase& database, std::int64_t contact, std::int64_t group) {
  database.Prepare("INSERT OR IGNORE INTO group_members (contact_group, contact) VALUES (?, ?)")
      .Bind(1, group)
      .Bind(2, contact)
      .Step();
}

// The first exact match wins. The pointer leads into the caller's vector and holds only until that
// vector changes or goes away.
const ContactField* FieldNamed(const std::vector<ContactField>& fields, const std::string& name) {
  for (const ContactField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::vector<std::string> FieldNamesOf(const std::vector<Contact>& contacts) {
  std::vector<std::string> names;
  for (const Contact& contact : contacts) {
    for (const ContactField& field : contact.fields) {
      if (std::find(names.begin(), names.end(), field.name) == names.end()) names.push_back(field.name);
    }
  }
  return names;
}

}  // namespace smsdesk::sending
