// Text compared the way people type Persian: Arabic ي and ى are Persian ی, Arabic ك is Persian
// ک, the zero-width non-joiner, tatweel and short-vowel marks are ignored, Persian and
// Arabic-Indic digits are ASCII digits, and Latin letters match in either case. Searching
// received messages and matching an opt-out keyword both fold through this one function.
#pragma once

#include <string>
#include <string_view>

namespace smsdesk::sending {

// The text as a search compares it.
std::string FoldedForSearch(std::string_view text);

// Folded, without the spaces (and direction marks) around it: a whole message as a keyword
// is compared with it.
std::string FoldedWhole(std::string_view text);

}  // namespace smsdesk::sending
