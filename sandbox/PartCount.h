// How many SMS parts a text needs, which decides both its cost and its language.
// The sandbox stands for the outside service, so it counts with code of its own and never
// with the client's (sms::CountMessageParts): sharing it would hide a fault the two made
// together. One table test runs both counters over the same rows, so they cannot drift.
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
