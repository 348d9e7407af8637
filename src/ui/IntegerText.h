// A typed integer, read by the service's integer rule.
#pragma once

#include <QString>

#include <cstdint>

// Throws std::invalid_argument "'<text>' is not a valid integer value" for a text
// that the rule refuses.
std::int32_t IntegerFromText(const QString& text);
