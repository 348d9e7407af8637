// Text files saved as UTF-16 with their byte order mark (as spreadsheets and Notepad save
// "Unicode text"), read as UTF-8.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sms {

// A UTF-16 file that cannot be read; what() says why, to follow the file's name
// ("is UTF-16 text cut short: an odd number of bytes").
class Utf16Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text as UTF-8 when the bytes start with a UTF-16 byte order mark (either order),
// the mark left out; nullopt when they start with none. Throws Utf16Error for an odd
// number of bytes or a broken surrogate pair.
std::optional<std::string> Utf16FileText(std::string_view bytes);

}  // namespace sms
