// The floors of reading a reply with libxml2: its own parse into its document, and its push
// parser with callbacks that do nothing, fed the same slices the client feeds it: SAX2's, and
// the first version's, which the client's reader takes.
#pragma once

#include <string>

namespace bench {

// False when libxml2 refused the text.
bool BareLibxml2Parse(const std::string& xml);

// The push parse in 64 KiB slices with do-nothing SAX2 element, text and CDATA callbacks;
// false when libxml2 refused the text.
bool BareSax2PushParse(const std::string& xml);

// The same with the first version's element callbacks, which resolve no namespace.
bool BareSax1PushParse(const std::string& xml);

}  // namespace bench
