/*
 * Builds complete HTTP replies as text, and client settings that point at a running
 * ScriptedServer. SOAP content is wrapped in an envelope first and then in a 200 reply.
 */
#include "ScriptedServer.h"

#include "BuildValues.h"

namespace sms::testing {

namespace {

std::string ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// Content-Length is the body's size in bytes, 3 for "abc" and 0 for an empty body, so a client can
// tell where the reply ends while the connection stays open.
std::string HttpReply(int status, const std::string& body, const std::string& contentType) {
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
         "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The content is inserted unescaped, so it must already be well-formed XML.
std::string SoapEnvelopeOf(const std::string& bodyContent) {
  return R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)" +
         bodyContent + "</s:Body></s:Envelope>";
}

std::string SoapReply(const std::string& bodyContent) {
  return HttpReply(200, SoapEnvelopeOf(bodyContent));
}

sms::ServiceSettings SettingsFor(const ScriptedServer& server,
                                 std::chrono::milliseconds replyTimeout) {
  sms::ServiceSettings settings;
  settings.endpointUrl = server.Url();
  settings.serviceNamespace = build_values::kServiceNamespace;
  settings.arraysNamespace = build_values::kArraysNamespace;
  settings.connectTimeout = std::chrono::seconds(5);
  settings.replyTimeout = replyTimeout;
  // 64 MiB, or 67108864 bytes.
  settings.maxReplyBytes = 64 * 1024 * 1024;
  return settings;
}

}  // namespace sms::testing
