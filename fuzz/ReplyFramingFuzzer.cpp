// The client's HTTP exchange against a real loopback server that answers with the fuzz
// bytes as they are: status line, header fields, framing and body. Whatever comes, the
// exchange returns a body within its cap or fails with one line of detail, and a body handed
// on as it is read is the body returned whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeFailure.h"
#include "FuzzCheck.h"
#include "LoopbackServer.h"
#include "HttpTransport.h"
#include "ScriptedServer.h"

namespace {

struct Collected final : sms::ReplyBodySink {
  void Begin(std::optional<std::uint64_t> length) override {
    fuzzing::Require(!begun && bytes.empty(), "a body is begun once, before its bytes");
    begun = true;
    announced = length;
  }
  void Write(std::string_view piece) override {
    fuzzing::Require(begun, "a body's bytes come after its beginning");
    bytes += piece;
  }
  bool begun = false;
  std::optional<std::uint64_t> announced;
  std::string bytes;
};

// The body, or nothing when the exchange failed.
std::optional<std::string> Exchanged(const std::string& reply, Collected* sink) {
  sms::testing::ScriptedServer& server = fuzzing::LoopbackServer();
  server.Restart({{reply}});
  sms::ServiceSettings settings = sms::testing::SettingsFor(server);
  // Caps within the reach of fuzz inputs, so both sides of each are tried.
  settings.maxReplyBytes = 1024;
  settings.maxReplyHeadBytes = 512;
  try {
    std::string body = sms::PostSoapRequest(settings, "\"urn:fuzz/Op\"", "<x/>", {}, {}, {}, nullptr, sink);
    if (sink != nullptr && sink->begun) {
      fuzzing::Require(body.empty(), "a body handed on is not returned as well");
      fuzzing::Require(!sink->announced || *sink->announced == sink->bytes.size(),
                       "a body handed on is as long as its head said");
      body = sink->bytes;
    }
    fuzzing::Require(body.size() <= settings.maxReplyBytes, "a returned body is within the reply cap");
    return body;
  } catch (const sms::ExchangeFailure& failure) {
    fuzzing::Require(fuzzing::IsOneLine(failure.what()),
                     std::string("a failure's detail is one line: ") + failure.what());
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> whole = Exchanged(reply, nullptr);
  Collected collected;
  const std::optional<std::string> handedOn = Exchanged(reply, &collected);
  fuzzing::Require(whole == handedOn, "a body handed on as it is read is the body returned whole");
  return 0;
}
