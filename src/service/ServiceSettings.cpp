#include <iostream>

#include "BuildSettings.h"
#include "uSmsUtils.h"

namespace sms {

ServiceSettings BuiltInServiceSettings() {
  using namespace std::chrono_literals;
  return ServiceSettings{
      .endpointUrl = SMS_SERVICE_URL,
      .serviceNamespace = SMS_SERVICE_NAMESPACE,
      .arraysNamespace = SMS_ARRAYS_NAMESPACE,
      .connectTimeout = 10s,
      .replyTimeout = 30s,
      .maxReplyBytes = kDefaultMaxReplyBytes,
      .maxReplyHeadBytes = kDefaultMaxReplyHeadBytes,
      .maxReplyMemory = kDefaultMaxReplyMemory,
      .trustedCaFile = {},
  };
}

const ServiceContext& DefaultServiceContext() {
  // Immutable once built, so sharing it between calls shares no state.
  static const ServiceContext context{
      BuiltInServiceSettings(),
      [](const ExchangeFailureReport& report) {
        std::cerr << report.message << ": " << report.detail << '\n';
      },
      {},
  };
  return context;
}

}  // namespace sms
