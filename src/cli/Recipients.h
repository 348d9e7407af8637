// The recipients of a send, from --to and --to-file, read with the window's paste rules.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "CliArguments.h"

namespace cli {

// The service's limit for one batch.
inline constexpr std::size_t kMaxRecipients = 100;

struct RecipientSelection {
  std::vector<std::string> numbers;  // normalised, in the order given, each once
  std::size_t duplicates = 0;        // numbers given more than once, sent once
};

// Throws UsageError when a number is not text a request can carry or, unless anyNumber,
// does not look like a mobile number; outcome says what was therefore not done ("nothing
// was sent (--allow-any-number sends them as they are)").
void CheckRecipientNumbers(const std::vector<std::string>& numbers, bool anyNumber,
                           const std::string& outcome);

// Throws UsageError for no numbers, for numbers that do not look like mobile numbers
// (unless --allow-any-number) and for more than kMaxRecipients.
RecipientSelection SelectRecipients(const CliArguments& arguments, std::istream& standardInput);

}  // namespace cli
