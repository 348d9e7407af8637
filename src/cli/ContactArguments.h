// What the contacts, groups and template commands of smsdesk-cli are asked, and what send
// and campaign take from the contacts: --template, --group and --except-group. --column and
// --sheet are campaign new's own fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ContactArguments {
  std::optional<std::string> file;   // contacts import and export
  std::vector<std::string> numbers;  // contacts add and edit (one), remove
  std::vector<std::string> names;    // a group's or a template's NAME; rename's OLD and NEW
  std::optional<std::string> name;   // --name
  std::optional<std::string> nameColumn;
  std::vector<std::string> fields;  // --field NAME=VALUE
  std::vector<std::string> groups;  // --group
  std::vector<std::string> exceptGroups;
  std::vector<std::string> ungroup;
  std::optional<std::string> search;
  bool update = false;
  std::optional<std::string> templateName;  // send, parts and campaign new
  std::optional<std::string> saveGroup;     // campaign report
};

}  // namespace cli
