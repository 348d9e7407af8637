#include "SoapExchange.h"

#include "HttpTransport.h"

namespace sms {

ReplyDocument SoapExchange(const SoapRequest& request, const ServiceSettings& settings) {
  std::string reply = PostSoapRequest(settings, SoapActionOf(request.operation, settings),
                                      EnvelopeText(request, settings));
  return ReplyDocument::Parse(reply);
}

}  // namespace sms
