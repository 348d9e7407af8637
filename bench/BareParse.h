// The floor of reading a reply: libxml2's own parse into its document, and freeing it.
#pragma once

#include <string>

namespace bench {

// False when libxml2 refused the text.
bool BareLibxml2Parse(const std::string& xml);

}  // namespace bench
