/*
 * Answers one HTTP request at a time for the SMS service, without touching a socket. Handle sorts
 * requests by path, query and method into plain-text errors, the WSDL or a SOAP call. Soap parses
 * the body, finds the operation in a fixed table and runs it against the service, and a SoapFault
 * thrown on the way becomes an HTTP 500 fault reply. Around the operation it can lose or spoil the
 * exchange on purpose, so whether a failure comes before or after the service acts depends on the
 * order of its steps.
 */
#include "SoapEndpoint.h"

#include <libxml/parser.h>

#include <functional>
#include <map>

#include "Namespaces.h"
#include "SoapReply.h"
#include "SoapRequest.h"
#include "Wsdl.h"

namespace sandbox {
namespace {

// What an operation hands back: body is the XML for the client, result the short text for the
// request log.
struct OperationReply {
  std::string body;
  std::string result;
};

using Operation = std::function<OperationReply(SmsService&, const SoapRequest&)>;

template <typename Code>
std::string CodeText(Code code) {
  return std::to_string(static_cast<std::int32_t>(code));
}

// Maps each operation name to the code that reads its parameters, calls the service and builds the
// reply. The table is built on the first call and only read afterwards, so concurrent requests can
// share it. A parameter that is missing or of the wrong type throws SoapFault before the service
// is called.
const std::map<std::string, Operation, std::less<>>& Operations() {
  static const std::map<std::string, Operation, std::less<>> operations = {
      {"GetCredit",
       [](SmsService& service, const SoapRequest& request) {
         const double credit = service.GetCredit(request.Text("userName"), request.Text("password"));
         return OperationReply{CreditReply(credit), DoubleText(credit)};
       }},
      {"GetInboxCount",
       [](SmsService& service, const SoapRequest& request) {
         const std::int32_t count = service.GetInboxCount(request.Text("userName"), request.Text("password"),
                                                          request.Bool("isRead"));
         return OperationReply{InboxCountReply(count), std::to_string(count)};
       }},
      {"SendBatchSms",
       [](SmsService& service, const SoapRequest& request) {
         const SendOutcome outcome = service.SendBatchSms(
             {request.Text("userName"), request.Text("password"), request.Text("fromNumber"),
              request.Strings("toNumbers"), request.Text("messageContent"), request.Bool("isFlash")});
         const std::int32_t code = static_cast<std::int32_t>(outcome.result);
         return OperationReply{SendBatchSmsReply(code, outcome.batchSmsId), CodeText(code)};
       }},
      {"GetBatchDelivery",
       [](SmsService& service, const SoapRequest& request) {
         const DeliveryReport report =
             service.GetBatchDelivery(request.Text("userName"), request.Text("password"), request.Int("batchSmsId"),
                                      request.Int("index"), request.Int("count"));
         return OperationReply{BatchDeliveryReply(report.result, report.numbers, report.states),
                               CodeText(report.result)};
       }},
      {"GetMessages",
       [](SmsService& service, const SoapRequest& request) {
         const auto messages =
             service.GetMessages({request.Text("userName"), request.Text("password"), request.Int("messageType"),
                                  request.Strings("fromNumbers"), request.Int("index"), request.Int("count")});
         return OperationReply{MessagesReply(messages), std::to_string(messages.size()) + " messages"};
       }},
  };
  return operations;
}

std::string Unquoted(std::string_view text) {
  // The length check keeps a lone quote from counting as both the opening and the closing one;
  // text quoted on one side only stays as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

EndpointAnswer Fault(std::string operation, std::string faultString) {
  // The user name is left empty, so a fault is logged without one.
  return {500, "text/xml; charset=utf-8", FaultReply(faultString), std::move(operation), "", "fault: " + faultString};
}

constexpr char kErrorPage[] =
    "<!DOCTYPE html><html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1></body></html>\n";
constexpr char kProxyPage[] =
    "<!DOCTYPE html><html><head><title>Gateway</title></head>"
    "<body><p>The page you asked for is on its way. Please try again.</p></body></html>\n";

// What a broken server or a proxy answers for a batch the service has acted on.
EndpointAnswer BrokenReply(FailAs failAs, OperationReply reply, std::string operation, std::string userName) {
  // Taken before the switch because every case adds its own ending, as in "0, answered as cut" for
  // a result of "0".
  std::string result = reply.result + ", answered as ";
  switch (failAs) {
    case FailAs::Http500:
      return {500, "text/html; charset=utf-8", kErrorPage, std::move(operation), std::move(userName), result + "http-500"};
    case FailAs::Html:
      return {200, "text/html; charset=utf-8", kProxyPage, std::move(operation), std::move(userName), result + "html"};
    case FailAs::Oversize: {
      EndpointAnswer answer{200, "", "", std::move(operation), std::move(userName), result + "oversize"};
      // The header promises 1099511627776 bytes (1024 to the fourth power) while only the real
      // body follows. The status 200 above is then just for the answer's record, since rawReply
      // replaces the HTTP answer.
      answer.rawReply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
                        "Content-Length: 1099511627776\r\n\r\n" + reply.body;
      return answer;
    }
    case FailAs::Cut: {
      EndpointAnswer answer{200, "", "", std::move(operation), std::move(userName), result + "cut"};
      // Content-Length states the full size but half the body follows: of 401 bytes, 200 are sent,
      // so the client sees the connection end early.
      answer.rawReply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                        std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body.substr(0, reply.body.size() / 2);
      return answer;
    }
  }
  // Reached only when no case matches, so the function returns an answer for any value.
  return {500, "text/html; charset=utf-8", kErrorPage, std::move(operation), std::move(userName), result + "http-500"};
}

EndpointAnswer Plain(int status, std::string text) {
  return {status, "text/plain; charset=utf-8", text + "\n", "-", "", std::to_string(status)};
}

// The whole query must match, so "Wsdl" or "wsdl&x=1" falls through to the 405 answer.
bool AsksForWsdl(std::string_view query) { return query == "wsdl" || query == "WSDL"; }

}  // namespace

// The service and drops are kept by reference and pointer, not owned, so both must outlive the
// endpoint. Null drops means no exchange is dropped.
SoapEndpoint::SoapEndpoint(SmsService& service, DroppedExchanges* drops, std::int32_t failListing)
    : service_(service), drops_(drops), failListing_(failListing) {
  // Prepares the parser's shared tables once, before any thread parses a request.
  xmlInitParser();
}

EndpointAnswer SoapEndpoint::Handle(const EndpointRequest& request) const {
  const auto queryStart = request.target.find('?');
  const std::string_view path = std::string_view(request.target).substr(0, queryStart);
  // Without this check a target with no "?" would give npos + 1, which wraps to 0, and the whole
  // target would be taken for the query.
  const std::string_view query = queryStart == std::string::npos
                                     ? std::string_view{}
                                     : std::string_view(request.target).substr(queryStart + 1);
  if (path != kEndpointPath) return Plain(404, "Not found; the service is at " + std::string(kEndpointPath));

  if (request.method == "GET" && AsksForWsdl(query)) {
    const std::string host = request.host.empty() ? "127.0.0.1" : request.host;
    const std::string scheme = request.overTls ? "https://" : "http://";
    return {200, "text/xml; charset=utf-8", Wsdl(scheme + host + kEndpointPath), "wsdl", "", "200"};
  }
  if (request.method != "POST") return Plain(405, "The service answers POST, and GET with ?wsdl");
  return Soap(request);
}

EndpointAnswer SoapEndpoint::Soap(const EndpointRequest& request) const {
  // Declared outside the try so that the catch can name the operation; it stays "-" when parsing
  // fails.
  std::string operationName = "-";
  try {
    const SoapRequest soap = SoapRequest::Parse(request.body);
    operationName = soap.Operation();
    const auto operation = Operations().find(operationName);
    if (operation == Operations().end()) throw SoapFault("The operation " + operationName + " is not known.");

    const std::string expectedAction = std::string(kServiceNamespace) + kContractName + "/" + operationName;
    // An absent header is accepted, but one holding just two quotes is not empty, so it is
    // compared and refused.
    if (!request.soapAction.empty() && Unquoted(request.soapAction) != expectedAction) {
      throw SoapFault("The SOAP action " + request.soapAction + " does not match the operation " + operationName + ".");
    }

    const std::string userName = soap.Text("userName");
    // Choose is asked only for a SendBatchSms that passed the checks above, so other operations
    // and refused requests take no part in the choice.
    const Drop drop = drops_ && operationName == "SendBatchSms" ? drops_->Choose() : Drop::None;
    if (drop == Drop::Request) {
      return {200, "", "", operationName, userName, "request dropped, nothing done", true};
    }
    // Before acting: the failed page marks nothing read, as a service that broke down mid-list.
    if (operationName == "GetMessages" && failListing_ > 0 && ++listings_ == failListing_) {
      // With failListing 3 the third counted listing fails and the fourth goes through. Requests
      // refused earlier are not counted, and the atomic increment lets just one of several
      // concurrent requests hit the number.
      return {500, "text/html", "<html><body><h1>500 Internal Server Error</h1></body></html>", operationName,
              userName, "listing failed on purpose"};
    }
    // From here on the service may have acted, so the drops below lose or spoil only the answer. A
    // fault thrown here skips them.
    OperationReply reply = operation->second(service_, soap);
    if (drop == Drop::Reply) {
      return {200, "", "", operationName, userName, reply.result + ", reply dropped", true};
    }
    // Any drop other than None came from drops_, so the pointer cannot be null here.
    if (drop == Drop::FailAfterActing) return BrokenReply(drops_->FailsAs(), std::move(reply), operationName, userName);
    return {200, "text/xml; charset=utf-8", std::move(reply.body), operationName, userName, std::move(reply.result)};
  } catch (const SoapFault& fault) {
    return Fault(operationName, fault.what());
  }
}

}  // namespace sandbox
