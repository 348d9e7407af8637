// Text that a command reads from a file or, for "-", from standard input.
#pragma once

#include <istream>
#include <string>

namespace cli {

// The whole text as UTF-8: a UTF-8 byte order mark at its start is dropped, and a text that
// starts with a UTF-16 one (as spreadsheets and Notepad save) is read as UTF-16. Throws
// UsageError naming the file when it cannot be read, is neither, or holds more than a list
// file may (64 MiB).
std::string ReadInputText(const std::string& file, std::istream& standardInput);

// A message text from a file: one final line break ("\n" or "\r\n") is the file's, not
// the message's.
std::string WithoutFinalLineBreak(std::string text);

}  // namespace cli
