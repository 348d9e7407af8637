// The project's version, as both programs print it.
#pragma once

#include <string_view>

namespace smsdesk {

std::string_view ProgramVersion();

}  // namespace smsdesk
