#include "SoapExchange.h"

#include <utility>

#include "HttpTransport.h"

namespace sms {

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings,
                           std::stop_token stop) {
  std::string reply = PostSoapRequest(settings, SoapActionOf(request.operation, settings),
                                      EnvelopeText(request, settings), std::move(stop));
  return ReplyDocument::Parse(reply);
}

}  // namespace sms
