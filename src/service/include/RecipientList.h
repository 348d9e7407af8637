// Recipient numbers taken from pasted or dropped text, and whether a number looks like
// an Iranian mobile number, for the window's list and the command line alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sms {

// Why a number does not look like a mobile number ("09" and nine more digits).
enum class RecipientProblem {
  None,            // looks like a mobile number
  NotDigits,       // holds something other than the digits 0-9
  NotMobilePrefix, // digits, but not starting with "09"
  TooShort,        // starts with "09" but has fewer than 11 digits
  TooLong,         // starts with "09" but has more than 11 digits
};

RecipientProblem CheckRecipient(std::string_view number);

// "not only digits", "does not start with 09", "too short", "too long"; empty for None.
std::string_view RecipientProblemText(RecipientProblem problem);

struct RecipientRow {
  std::string number;
  RecipientProblem problem = RecipientProblem::None;

  friend bool operator==(const RecipientRow&, const RecipientRow&) = default;
};

struct PastedRecipients {
  std::vector<RecipientRow> added;  // in the order of the text
  std::size_t duplicates = 0;       // numbers left out because the list already had them
};

// One number as the list keeps it: Persian and Arabic-Indic digits become ASCII; groups
// (spaces, dashes, dots, parentheses) are joined when together they make a mobile number;
// "+98", "0098" or "98" before a 9 and nine more digits becomes "0", and a 9 and nine
// more digits (a spreadsheet that dropped the zero) gains its "0". Anything else stays
// as written.
std::string NormaliseRecipient(std::string_view number);

// Splits text on line breaks, commas, semicolons (Latin and Arabic) and tabs, and on
// spaces (the no-break space included) between complete numbers: groups between spaces
// that make a mobile number only together are one number (the longest such run). Drops
// empty pieces and normalises each one as NormaliseRecipient does. A number that
// existingRows (read the same way) or an earlier piece already holds is not added again.
// All text is UTF-8.
PastedRecipients ReadPastedRecipients(std::string_view text,
                                      const std::vector<std::string>& existingRows = {});

}  // namespace sms
