/*
 * Keeps one folded text per contact and answers which contacts hold every word of a query. The
 * texts are known only by position, so the caller's list and this one must change in step: an
 * Append, Replace or Erase for each change there. SearchTerms prepares a query once, and Matches
 * can then test many contacts against the same terms.
 */
#include "ContactSearch.h"

#include <algorithm>

#include "RecipientList.h"

namespace smsdesk::sending {

namespace {

// Between the parts of a contact's folded text: no folded query word holds it, so a word
// never matches across two parts.
constexpr char kPartBreak = '\x1F';

}  // namespace

std::vector<std::string> SearchTerms(std::string_view query) {
  std::vector<std::string> terms;
  const std::string folded = FoldedForSearch(query);
  // A number typed in groups, "+98 912 123 4567", is one number, not four words.
  if (std::string number = sms::NormaliseRecipient(folded);
      folded.find_first_of(" \t") != std::string::npos && sms::CheckRecipient(number) == sms::RecipientProblem::None) {
    return {std::move(number)};
  }
  std::size_t start = 0;
  while (start < folded.size()) {
    // Without a further blank the find gives npos, which min cuts to the text's end; start then
    // passes the end and the loop stops.
    const std::size_t end = std::min(folded.find_first_of(" \t\n\r", start), folded.size());
    if (end > start) {
      std::string term = folded.substr(start, end - start);
      term.erase(std::remove(term.begin(), term.end(), kPartBreak), term.end());
      // Only a word that becomes a full, acceptable number is replaced. Part of a number that
      // fails the check stays as typed and can still match inside a stored one.
      if (std::string number = sms::NormaliseRecipient(term);
          number != term && sms::CheckRecipient(number) == sms::RecipientProblem::None) {
        term = std::move(number);
      }
      if (!term.empty()) terms.push_back(std::move(term));
    }
    start = end + 1;
  }
  return terms;
}

namespace {

std::string FoldedContact(const Contact& contact) {
  std::string text = FoldedForSearch(contact.name);
  text += kPartBreak;
  text += contact.number;
  // Only values are searched, not field names: "city" does not find a contact merely for having a
  // city field.
  for (const ContactField& field : contact.fields) {
    text += kPartBreak;
    text += FoldedForSearch(field.value);
  }
  return text;
}

}  // namespace

ContactSearch::ContactSearch(const std::vector<Contact>& contacts) {
  folded_.reserve(contacts.size());
  for (const Contact& contact : contacts) Append(contact);
}

void ContactSearch::Append(const Contact& contact) { folded_.push_back(FoldedContact(contact)); }

void ContactSearch::Replace(std::size_t index, const Contact& contact) { folded_.at(index) = FoldedContact(contact); }

// Later contacts move down by one: after Erase(1), what was at 2 answers at 1. The index must be
// below the size, as erase does not check it the way at() does.
void ContactSearch::Erase(std::size_t index) { folded_.erase(folded_.begin() + static_cast<std::ptrdiff_t>(index)); }

bool ContactSearch::Matches(std::size_t index, const std::vector<std::string>& terms) const {
  const std::string& text = folded_.at(index);
  // Terms may match in different parts, so "ali tehran" finds a name and a city. With no terms
  // all_of is true, and a blank query matches every contact.
  return std::all_of(terms.begin(), terms.end(),
                     [&](const std::string& term) { return text.find(term) != std::string::npos; });
}

std::vector<std::size_t> ContactSearch::Matching(std::string_view query) const {
  const std::vector<std::string> terms = SearchTerms(query);
  std::vector<std::size_t> found;
  for (std::size_t index = 0; index < folded_.size(); ++index) {
    if (Matches(index, terms)) found.push_back(index);
  }
  return found;
}

}  // namespace smsdesk::sending
