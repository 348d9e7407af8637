/*
 * Turns typed or pasted text into recipient numbers in one common form and tells what is wrong
 * with each. Text is decoded to code points, cut at separators, given ASCII digits and stripped of
 * the country code; only then are numbers compared or checked. Rows already present and newly
 * pasted text take the same path, so different spellings of one number count as duplicates.
 */
#include "RecipientList.h"

#include <algorithm>
#include <set>

#include "Utf8Text.h"

namespace sms {
namespace {

constexpr std::size_t kMobileLength = 11;  // "09" and nine digits

bool IsSeparator(char32_t character) {
  switch (character) {
    case U'\n': case U'\r': case U'\v': case U'\f': case U'\u2028': case U'\u2029':
    case U'\t': case U' ': case U'\u00A0':
    case U',': case U'\u060C':  // Arabic comma
    case U';': case U'\u061B':  // Arabic semicolon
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

// The code is dropped only when a whole mobile number follows: "+989123456789" becomes
// "09123456789", but "98123" stays as it is.
std::string WithoutCountryCode(const std::string& number) {
  for (const std::string_view code : {"+98", "0098", "98"}) {
    const std::string_view view(number);
    if (view.starts_with(code) && IsMobileWithoutZero(view.substr(code.size()))) {
      return "0" + number.substr(code.size());
    }
  }
  return number;
}

// Digits are converted before the country code is looked for, since the codes are compared in
// ASCII.
std::string NormaliseCodePoints(const std::vector<char32_t>& piece) {
  std::string number;
  for (const char32_t character : piece) AppendUtf8(number, AsciiDigit(character));
  return WithoutCountryCode(number);
}

std::vector<std::string> SplitNumbers(std::string_view text) {
  std::vector<std::string> numbers;
  std::vector<char32_t> piece;
  const auto endPiece = [&] {
    // Neighbouring separators, as in a comma and a space, leave an empty piece, which is no
    // number.
    if (!piece.empty()) numbers.push_back(NormaliseCodePoints(piece));
    piece.clear();
  };
  for (const char32_t character : DecodeUtf8(text)) {
    if (IsSeparator(character)) {
      endPiece();
    } else {
      piece.push_back(character);
    }
  }
  // The last number has no separator after it.
  endPiece();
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

std::string NormaliseRecipient(std::string_view number) {
  return NormaliseCodePoints(DecodeUtf8(number));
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
