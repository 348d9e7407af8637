// Finding contacts the way people type Persian: Arabic ي and ى are Persian ی, Arabic ك is
// Persian ک, the zero-width non-joiner, tatweel and short-vowel marks are ignored, Persian and
// Arabic-Indic digits are ASCII digits, and Latin letters match in either case. A query's
// words must each appear in the contact's name, number or a field value, in any order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/PersianFolding.h>

namespace smsdesk::sending {

// The words of a query, folded; a word that is a mobile number written another way
// (+98…, 98…, Persian digits) becomes the number as contacts keep it, and so does a whole
// query that is one number typed in groups.
std::vector<std::string> SearchTerms(std::string_view query);

// Each contact's name, number and field values folded once, so that a keystroke costs one
// pass of substring finds over the contacts.
class ContactSearch {
 public:
  ContactSearch() = default;
  explicit ContactSearch(const std::vector<Contact>& contacts);

  void Append(const Contact& contact);
  void Replace(std::size_t index, const Contact& contact);
  void Erase(std::size_t index);
  std::size_t Size() const { return folded_.size(); }

  // Every term is in the contact at index; no terms match every contact.
  bool Matches(std::size_t index, const std::vector<std::string>& terms) const;
  // The indexes of the contacts that match the query, in order.
  std::vector<std::size_t> Matching(std::string_view query) const;

 private:
  std::vector<std::string> folded_;
};

}  // namespace smsdesk::sending
