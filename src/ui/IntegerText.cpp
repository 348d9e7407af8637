/*
 * Reads an integer through sms::ParseInteger and turns an empty result into an exception that
 * quotes the text.
 */
#include "IntegerText.h"

#include <stdexcept>

#include "ServiceConversions.h"

std::int32_t IntegerFromText(const QString& text) {
  const std::string utf8 = text.toStdString();
  if (const auto value = sms::ParseInteger(utf8)) {
    return *value;
  }
  throw std::invalid_argument("'" + utf8 + "' is not a valid integer value");
}
