#include "RecipientList.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>

#include "Utf8Text.h"

namespace sms {
namespace {

constexpr std::size_t kMobileLength = 11;  // "09" and nine digits

// Ends a number wherever it stands; a space only separates numbers that are complete.
bool IsHardSeparator(char32_t character) {
  switch (character) {
    case U'\n': case U'\r': case U'\v': case U'\f': case U'\u2028': case U'\u2029':
    case U'\t':
    case U',': case U'\u060C':  // Arabic comma
    case U';': case U'\u061B':  // Arabic semicolon
      return true;
    default:
      return false;
  }
}

bool IsSpace(char32_t character) { return character == U' ' || character == U'\u00A0'; }

// What people write between the groups of one number.
bool IsGroupMark(char32_t character) {
  switch (character) {
    case U'-': case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013':
    case U'\u2212': case U'.': case U'(': case U')':
      return true;
    default:
      return false;
  }
}

// Maps Persian and Arabic-Indic digits by their distance from the zero of their range: U+06F5 is 5
// past U+06F0 and gives "5". Other characters pass through for CheckRecipient to refuse.
char32_t AsciiDigit(char32_t character) {
  if (character >= U'\u06F0' && character <= U'\u06F9') return U'0' + (character - U'\u06F0');
  if (character >= U'\u0660' && character <= U'\u0669') return U'0' + (character - U'\u0660');
  return character;
}

// True for an empty text as well, so callers test the length themselves.
bool IsAsciiDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "9" and nine more digits: a mobile number once its leading "0" is put back.
bool IsMobileWithoutZero(std::string_view digits) {
  // The length test comes first because front() needs a non-empty view.
  return digits.size() == kMobileLength - 1 && digits.front() == '9' && IsAsciiDigits(digits);
}

// A country code before the number, or a leading zero a spreadsheet dropped, becomes "0".
std::string WithoutCountryCode(const std::string& number) {
  if (IsMobileWithoutZero(number)) return "0" + number;
  for (const std::string_view code : {"+98", "0098", "98"}) {
    const std::string_view view(number);
    if (view.starts_with(code) && IsMobileWithoutZero(view.substr(code.size()))) {
      return "0" + number.substr(code.size());
    }
  }
  return number;
}

// One piece of text between spaces, as typed and, where it is made only of digits and
// group marks (a "+" first at most), as the digits it holds.
struct Group {
  std::string asTyped;
  std::string digits;
  bool onlyDigits = true;  // digits and group marks, nothing else
  bool plus = false;
};

Group ReadGroup(const std::vector<char32_t>& piece) {
  Group group;
  for (std::size_t at = 0; at < piece.size(); ++at) {
    const char32_t character = AsciiDigit(piece[at]);
    AppendUtf8(group.asTyped, character);
    if (character >= U'0' && character <= U'9') {
      group.digits += static_cast<char>(character);
    } else if (character == U'+' && at == 0) {
      group.plus = true;
    } else if (!IsGroupMark(character)) {
      group.onlyDigits = false;
    }
  }
  return group;
}

// The mobile number the groups make together, or nothing.
std::optional<std::string> MobileFromGroups(std::span<const Group> groups) {
  std::string number = groups.front().plus ? "+" : "";
  for (const Group& group : groups) {
    if (!group.onlyDigits || (group.plus && &group != &groups.front())) return std::nullopt;
    number += group.digits;
  }
  number = WithoutCountryCode(number);
  if (CheckRecipient(number) != RecipientProblem::None) return std::nullopt;
  return number;
}

// The most digits a number with its country code holds ("0098" and ten more).
constexpr std::size_t kMostDigits = 14;

// A group that is a number by itself stays one; otherwise the longest run of groups that
// together make a mobile number is one number; a group that is neither stays as typed.
void ReadGroups(const std::vector<Group>& groups, std::vector<std::string>& numbers) {
  std::size_t at = 0;
  while (at < groups.size()) {
    std::optional<std::string> found = MobileFromGroups(std::span(groups).subspan(at, 1));
    const bool complete = found.has_value();
    std::size_t taken = 1;
    // Of the runs the longest wins: the first ten digits of a number written with "98"
    // before it can make a number of their own.
    std::size_t digits = groups[at].digits.size();
    for (std::size_t count = 2; !complete && at + count <= groups.size(); ++count) {
      digits += groups[at + count - 1].digits.size();
      if (digits > kMostDigits) break;
      if (auto joined = MobileFromGroups(std::span(groups).subspan(at, count))) {
        found = std::move(joined);
        taken = count;
      }
    }
    numbers.push_back(found ? std::move(*found) : WithoutCountryCode(groups[at].asTyped));
    at += taken;
  }
}

std::vector<std::string> SplitNumbers(std::string_view text) {
  std::vector<std::string> numbers;
  std::vector<Group> groups;
  std::vector<char32_t> piece;
  const auto endGroup = [&] {
    if (!piece.empty()) groups.push_back(ReadGroup(piece));
    piece.clear();
  };
  const auto endLine = [&] {
    endGroup();
    ReadGroups(groups, numbers);
    groups.clear();
  };
  for (const char32_t character : DecodeUtf8(text)) {
    if (IsHardSeparator(character)) {
      endLine();
    } else if (IsSpace(character)) {
      endGroup();
    } else {
      piece.push_back(character);
    }
  }
  endLine();
  return numbers;
}

}  // namespace

RecipientProblem CheckRecipient(std::string_view number) {
  // The order of the tests picks the problem reported: "12" has the wrong prefix, "0912" is too
  // short. Once this test has passed, bytes and digits are the same count.
  if (number.empty() || !IsAsciiDigits(number)) return RecipientProblem::NotDigits;
  if (!number.starts_with("09")) return RecipientProblem::NotMobilePrefix;
  if (number.size() < kMobileLength) return RecipientProblem::TooShort;
  if (number.size() > kMobileLength) return RecipientProblem::TooLong;
  return RecipientProblem::None;
}

std::string_view RecipientProblemText(RecipientProblem problem) {
  switch (problem) {
    case RecipientProblem::NotDigits: return "not only digits";
    case RecipientProblem::NotMobilePrefix: return "does not start with 09";
    case RecipientProblem::TooShort: return "too short";
    case RecipientProblem::TooLong: return "too long";
    case RecipientProblem::None: break;
  }
  return {};
}

std::string NormaliseRecipient(std::string_view number) {
  std::vector<Group> groups;
  std::vector<char32_t> piece;
  const std::vector<char32_t> characters = DecodeUtf8(number);
  for (const char32_t character : characters) {
    if (IsSpace(character)) {
      if (!piece.empty()) groups.push_back(ReadGroup(piece));
      piece.clear();
    } else {
      piece.push_back(character);
    }
  }
  if (!piece.empty()) groups.push_back(ReadGroup(piece));
  if (!groups.empty() && groups.size() <= kMostDigits) {
    if (auto mobile = MobileFromGroups(groups)) return std::move(*mobile);
  }
  return WithoutCountryCode(ReadGroup(characters).asTyped);
}

PastedRecipients ReadPastedRecipients(std::string_view text,
                                      const std::vector<std::string>& existingRows) {
  std::set<std::string> known;
  for (const std::string& row : existingRows) {
    for (std::string& number : SplitNumbers(row)) known.insert(std::move(number));
  }
  PastedRecipients pasted;
  for (std::string& number : SplitNumbers(text)) {
    // The set also takes in each new number, so a repeat within the pasted text is counted like
    // one already in the rows.
    if (!known.insert(number).second) {
      ++pasted.duplicates;
      continue;
    }
    // Checked before the move below empties the string. A faulty number is still added, together
    // with its problem.
    const RecipientProblem problem = CheckRecipient(number);
    pasted.added.push_back({std::move(number), problem});
  }
  return pasted;
}

}  // namespace sms
