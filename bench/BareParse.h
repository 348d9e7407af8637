// The floors of reading a reply with libxml2: its own parse into its document, and its push
// parser with SAX2 callbacks that do nothing, fed the same slices the client feeds it.
#pragma once

#include <string>

namespace bench {

// False when libxml2 refused the text.
bool BareLibxml2Parse(const std::string& xml);

// The push parse in 64 KiB slices with do-nothing SAX2 element, text and CDATA callbacks;
// false when libxml2 refused the text.
bool BareSax2PushParse(const std::string& xml);

}  // namespace bench
