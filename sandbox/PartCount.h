// How many SMS parts a text needs, which decides both its cost and its language.
#pragma once

#include <string_view>

namespace sandbox {

enum class TextEncoding { Gsm7, Ucs2 };

struct PartCount {
  TextEncoding encoding;
  int units;  // septets for GSM 7-bit, UTF-16 code units for UCS-2
  int parts;
};

// GSM 7-bit when every character is in the GSM default alphabet or its extension table
// (extension characters take two septets): 160 septets in one part, 153 per part beyond.
// Anything else goes as UCS-2: 70 code units in one part, 67 per part beyond.
// An empty text still takes one part. The text is UTF-8.
PartCount CountParts(std::string_view utf8Text);

}  // namespace sandbox
