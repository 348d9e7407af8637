/*
 * Hands out the SMSDESK_PROGRAM_VERSION text as the program's version.
 */
#include "ProgramVersion.h"

#include "VersionNumber.h"

namespace smsdesk {

std::string_view ProgramVersion() { return SMSDESK_PROGRAM_VERSION; }

}  // namespace smsdesk
