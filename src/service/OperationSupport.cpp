/*
 * Turns a blank argument into a ServiceArgumentError; IsBlank decides what counts as blank.
 */
#include "OperationSupport.h"

#include "AsciiText.h"

namespace sms {

void RequireArgument(const std::string& argument, const char* message) {
  if (IsBlank(argument)) throw ServiceArgumentError(message);
}

}  // namespace sms
