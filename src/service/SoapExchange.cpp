#include "SoapExchange.h"

#include <smsdesk/Client.h>

#include "ExchangeFailure.h"
#include "FailureText.h"
#include "HttpTransport.h"
#include "PasswordMasking.h"
#include "ReplyParser.h"
#include "SoapFault.h"

namespace sms {
namespace {

std::vector<std::string_view> PasswordsOf(const SoapRequest& request) {
  std::vector<std::string_view> passwords;
  for (const ParameterElement& parameter : request.parameters) {
    if (parameter.name != "password") continue;
    if (const auto* text = std::get_if<std::string>(&parameter.value)) passwords.push_back(*text);
  }
  return passwords;
}

// The service says why it refused a call in a fault's text, which says more than the status.
ExchangeFailure WithFaultText(const HttpStatusFailure& failure) {
  if (const std::optional<std::string> fault = FaultStringOf(failure.body())) {
    return ExchangeFailure(FailureKind::HttpStatus,
                           "HTTP " + std::to_string(failure.status()) + ": " + OneLine(*fault));
  }
  return failure;
}

}  // namespace

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           const ExchangeTrace& trace, std::stop_token stop, ConnectionPool* connections,
                           ReplyParsers* parsers, std::optional<ReplyDate>* date) {
  const PasswordRedaction redaction{PasswordsOf(request)};
  ExchangeTrace maskedTrace;
  if (trace) {
    maskedTrace = [&](const std::string& text) { trace(redaction.Apply(text)); };
  }
  // The reply timeout starts once connected, which only the transport sees: the parse ends by
  // the latest time that timeout can run out.
  const ReplyLimits limits{.maxMemory = settings.maxReplyMemory,
                           .deadline = std::chrono::steady_clock::now() + settings.connectTimeout +
                                       settings.replyTimeout,
                           .stop = stop};
  // A fault string or a reply can echo what was sent.
  const auto redacted = [&](const ExchangeFailure& failure) {
    return ExchangeFailure(failure.kind(), redaction.Apply(failure.what()),
                           failure.requestSentInFull());
  };
  try {
    const auto post = [&](ReplyBodySink* sink) {
      return PostSoapRequest(settings, SoapActionOf(request.operation, settings),
                             EnvelopeText(request, settings).Text(), maskedTrace, stop, {}, connections, sink,
                             date);
    };
    // The body goes to the parser as it is read; only a trace, which shows it, keeps it whole.
    if (trace) return ReplyReading::ReadWhole(post(nullptr), parsers, limits);
    ReplyReading reading(parsers, limits);
    post(&reading);
    return reading.Finish();
  } catch (const HttpStatusFailure& failure) {
    throw redacted(WithFaultText(failure));
  } catch (const ExchangeFailure& failure) {
    throw redacted(failure);
  }
}

ReplyDocument SoapExchange(const SoapRequest& request, const Client& client,
                           std::optional<ReplyDate>* date) {
  return SoapExchange(request, client.Settings(), client.Trace(), client.StopToken(), client.Connections(),
                      &client.Parsers(), date);
}

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop) {
  return SoapExchange(request, settings, ExchangeTrace{}, std::move(stop));
}

}  // namespace sms
