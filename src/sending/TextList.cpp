/*
 * Cuts a plain text list at its line feeds and gathers one table row for each number found, tagged
 * with its line, stopping with an exception at the first line it refuses.
 */
#include "RecipientTable.h"

#include "RecipientList.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

RecipientTable ReadTextList(std::string_view bytes, const std::string& fileName) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  RecipientTable table;
  std::size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const std::size_t end = bytes.find('\n');
    const std::string_view text = bytes.substr(0, end);
    // A last line without a line feed takes all that is left; npos + 1 would wrap to 0 and loop
    // forever.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (text.find('\0') != std::string_view::npos) {
      throw ListFileError(fileName, line, "holds a NUL byte: this is not a text file");
    }
    if (!sms::IsWellFormedUtf8(text)) throw ListFileError(fileName, line, "is not UTF-8 text");
    // Each line as the window's paste reads it, so a number in groups is one number here too.
    const sms::PastedRecipients pasted = sms::ReadPastedRecipients(text);
    // Counts repeats within one line only: a number standing on two lines gets two rows.
    table.duplicatesInRows += pasted.duplicates;
    for (const sms::RecipientRow& number : pasted.added) table.rows.push_back({line, {number.number}});
    if (table.rows.size() > kMaxListCells) {
      throw ListFileError(fileName, line, "more than " + std::to_string(kMaxListCells) + " numbers");
    }
  }
  return table;
}

}  // namespace smsdesk::sending
