// The words of messages --type and the service's codes they stand for, written once.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// "in", "out" or "scheduled" for the service's code 1, 2 or 3.
std::string MessageTypeName(std::int32_t code);

}  // namespace cli
