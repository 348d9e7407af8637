/*
 * Reads a whole file or standard input into one string and can drop a single closing line break
 * from such a text.
 */
#include "InputText.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliArguments.h"

namespace cli {

std::string ReadInputText(const std::string& file, std::istream& standardInput) {
  if (file == "-") {
    return std::string(std::istreambuf_iterator<char>(standardInput), {});
  }
  std::error_code error;
  std::ifstream stream;
  // Opening a directory can succeed on POSIX systems, so it is ruled out first and ends in the
  // same error as a file that does not open.
  if (!std::filesystem::is_directory(file, error)) stream.open(file, std::ios::binary);
  if (!stream.is_open()) {
    throw UsageError("cannot read " + file);
  }
  std::string text(std::istreambuf_iterator<char>(stream), {});
  if (stream.bad()) {
    throw UsageError("cannot read " + file);
  }
  return text;
}

std::string WithoutFinalLineBreak(std::string text) {
  // Tested first, since "Hi\r\n" also ends in "\n" and would otherwise keep its "\r".
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace cli
