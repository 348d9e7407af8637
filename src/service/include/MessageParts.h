// What a message text will take on the air: its characters, the encoding it needs and
// the number of SMS parts, as the window and the command line show it before a send.
#pragma once

#include <cstddef>
#include <string_view>

namespace sms {

enum class MessageEncoding {
  Gsm7,  // every character is in the GSM 03.38 default alphabet or its extension table
  Ucs2,  // anything else
};

struct MessageParts {
  std::size_t characters = 0;  // Unicode code points
  MessageEncoding encoding = MessageEncoding::Gsm7;
  // GSM 7-bit: septets, an extension-table character taking two.
  // UCS-2: UTF-16 code units, a character outside the basic plane taking two.
  std::size_t units = 0;
  std::size_t parts = 0;  // 0 for the empty text, which is nothing to send
};

// GSM 7-bit holds 160 septets in one part and 153 in each part of a longer message;
// UCS-2 holds 70 and 67 code units. A part never splits a two-unit character: one that
// does not fit starts the next part. The text is UTF-8; a malformed byte counts as one
// character outside the GSM alphabets.
MessageParts CountMessageParts(std::string_view utf8Text);

}  // namespace sms
