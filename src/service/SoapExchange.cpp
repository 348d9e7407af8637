#include "SoapExchange.h"

#include "ExchangeFailure.h"
#include "HttpTransport.h"
#include "PasswordMasking.h"

namespace sms {
namespace {

std::vector<std::string> PasswordsOf(const SoapRequest& request) {
  std::vector<std::string> passwords;
  for (const ParameterElement& parameter : request.parameters) {
    if (parameter.name != "password") continue;
    if (const auto* text = std::get_if<std::string>(&parameter.value)) passwords.push_back(*text);
  }
  return passwords;
}

}  // namespace

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceContext& context) {
  const ServiceSettings& settings = context.settings;
  const PasswordRedaction redaction{PasswordsOf(request)};
  ExchangeTrace trace;
  if (context.trace) {
    trace = [&](const std::string& text) { context.trace(redaction.Apply(text)); };
  }
  // The reply timeout starts once connected, which only the transport sees: the parse ends by
  // the latest time that timeout can run out.
  const ReplyLimits limits{
      .maxMemory = settings.maxReplyMemory,
      .deadline = std::chrono::steady_clock::now() + settings.connectTimeout + settings.replyTimeout,
      .stop = context.stop};
  try {
    // The body stays in this one string; the parser reads it in place.
    const std::string reply = PostSoapRequest(
        settings, SoapActionOf(request.operation, settings), EnvelopeText(request, settings), trace,
        context.stop);
    return ReplyDocument::Parse(reply, limits);
  } catch (const ExchangeFailure& failure) {
    // A fault string or a reply can echo what was sent.
    throw ExchangeFailure(redaction.Apply(failure.what()), failure.requestSentWithoutReply());
  }
}

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop) {
  return SoapExchange(request, ServiceContext{settings, {}, {}, std::move(stop)});
}

}  // namespace sms
