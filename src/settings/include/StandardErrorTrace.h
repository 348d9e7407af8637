// The exchange trace of --trace: every request and reply, passwords masked by the
// service layer, written to standard error.
#pragma once

#include "RunSettings.h"
#include "uSmsUtils.h"

namespace smsdesk {

// Empty when the settings ask for no trace.
sms::ExchangeTrace ExchangeTraceFor(const RunSettings& settings);

}  // namespace smsdesk
