// A campaign planned from groups of contacts in place of a file: the list, the name its source
// goes by, and its refusals in terms of contacts; one path for every front door.
#include "ContactsDesk.h"

namespace smsdesk::sending {

namespace {

// "group customers, vip except staff"
std::string GroupsSource(const GroupChoice& choice) {
  std::string source = choice.groups.size() == 1 ? "group " : "groups ";
  for (std::size_t at = 0; at < choice.groups.size(); ++at) source += (at == 0 ? "" : ", ") + choice.groups[at];
  for (std::size_t at = 0; at < choice.exceptGroups.size(); ++at) {
    source += (at == 0 ? " except " : ", ") + choice.exceptGroups[at];
  }
  return source;
}

}  // namespace

GroupList ContactsDesk::CampaignListOf(const GroupChoice& choice) { return {ListOf(choice), GroupsSource(choice)}; }

std::string NamingContact(const RecipientTable& groupList, const ListFileError& error) {
  const std::optional<std::size_t>& row = error.Row();
  std::string message = error.what();
  if (!row || *row < 2 || *row - 2 >= groupList.rows.size()) return message;
  const std::string rowText = "row " + std::to_string(*row) + ": ";
  if (const std::size_t at = message.find(rowText); at != std::string::npos) {
    message.replace(at, rowText.size(), "the contact " + groupList.rows[*row - 2].cells.front() + " (row " +
                                            std::to_string(*row) + " of the group's list): ");
  }
  return message;
}

}  // namespace smsdesk::sending
