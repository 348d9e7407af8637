// What smsdesk-cli sends must be text an XML 1.0 request can carry, and what it echoes back
// of its input must not reach a terminal as raw control characters.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Throws UsageError, naming what the text is ("the user name") and the position, when the
// text is not UTF-8 or holds a character XML 1.0 cannot carry: a control character other
// than tab, line feed and carriage return, or U+FFFE or U+FFFF. With secret, the error
// names the position alone.
void CheckSendableText(std::string_view text, const std::string& what, bool secret = false);

// The text with control characters written as \t, \n, \r, \e or \xHH (\u0085 and the like
// for C1 controls), and bytes that are not UTF-8 as \xHH.
std::string Escaped(std::string_view text);

// A token of the input echoed back in a refusal: escaped, and cut to 64 characters, since a
// file or standard input may hand over megabytes in one token.
std::string EchoedToken(std::string_view text);

}  // namespace cli
