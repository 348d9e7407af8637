/*
 * Supplies a callback that writes each trace text to standard error, adds a missing final newline
 * and flushes at once.
 */
#include "StandardErrorTrace.h"

#include <iostream>

namespace smsdesk {

sms::ExchangeTrace ExchangeTraceFor(const RunSettings& settings) {
  if (!settings.trace) {
    return {};
  }
  return [](const std::string& text) {
    std::cerr << text;
    if (text.empty() || text.back() != '\n') {
      std::cerr << '\n';
    }
    std::cerr.flush();
  };
}

}  // namespace smsdesk
