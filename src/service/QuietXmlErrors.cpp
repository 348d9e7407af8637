/*
 * Silences libxml2's generic error handler while an object lives, then puts back the handler and
 * context it found.
 */
#include "QuietXmlErrors.h"

#include <libxml/xmlerror.h>

namespace sms {

namespace {
void Ignore(void*, const char*, ...) {}
}  // namespace

QuietXmlErrors::QuietXmlErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
  xmlSetGenericErrorFunc(nullptr, &Ignore);
}

QuietXmlErrors::~QuietXmlErrors() { xmlSetGenericErrorFunc(context_, handler_); }

}  // namespace sms
