// The client's HTTP exchange against a real loopback server that answers with the fuzz
// bytes as they are: status line, header fields, framing and body. Whatever comes, the
// exchange returns a body within its cap or fails with one line of detail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ExchangeFailure.h"
#include "FuzzCheck.h"
#include "LoopbackServer.h"
#include "HttpTransport.h"
#include "ScriptedServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  sms::testing::ScriptedServer& server = fuzzing::LoopbackServer();
  server.Restart({{reply}});
  sms::ServiceSettings settings = sms::testing::SettingsFor(server);
  // Caps within the reach of fuzz inputs, so both sides of each are tried.
  settings.maxReplyBytes = 1024;
  settings.maxReplyHeadBytes = 512;
  try {
    const std::string body = sms::PostSoapRequest(settings, "\"urn:fuzz/Op\"", "<x/>");
    fuzzing::Require(body.size() <= settings.maxReplyBytes, "a returned body is within the reply cap");
  } catch (const sms::ExchangeFailure& failure) {
    fuzzing::Require(fuzzing::IsOneLine(failure.what()),
                     std::string("a failure's detail is one line: ") + failure.what());
  }
  return 0;
}
