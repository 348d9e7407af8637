// Text that a command reads from a file or, for "-", from standard input.
#pragma once

#include <istream>
#include <string>

namespace cli {

// The whole text; throws UsageError naming the file when it cannot be read.
std::string ReadInputText(const std::string& file, std::istream& standardInput);

// A message text from a file: one final line break ("\n" or "\r\n") is the file's, not
// the message's.
std::string WithoutFinalLineBreak(std::string text);

}  // namespace cli
