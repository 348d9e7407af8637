/*
 * Calls the SMS service through a generated gSOAP proxy and reduces its replies to plain values.
 * Each operation builds its request from local variables, calls the one proxy the client keeps,
 * reads the reply, and ends with Finish, which records a fault and then frees the data the reply
 * points to. Whatever is wanted from a reply must therefore be copied out before Finish runs.
 */
#include "GsoapClient.h"

#include <sstream>

#include "soapBasicHttpBinding_USCOREISendServiceProxy.h"
// The table of namespace prefixes that the gSOAP runtime looks up by name; defined once, here.
#include "BasicHttpBinding_USCOREISendService.nsmap"

namespace bench {
namespace {

// Optional reply elements are pointers, null when absent. T is deduced from both arguments, so the
// fallback needs the member's exact type: 0.0 for a double, time_t{0} for a time.
template <class T>
T ValueOr(const T* member, T fallback) {
  return member != nullptr ? *member : fallback;
}

std::size_t SizeOf(const std::string* text) { return text != nullptr ? text->size() : 0; }

void Read(const rec__MessageInfo& m, ListingDigest& digest) {
  ++digest.messages;
  digest.numbers += ValueOr(m.MessageId, 0) + ValueOr(m.UserId, 0) + ValueOr(m.Count, 0) +
                    ValueOr(m.Pages, 0) + ValueOr(m.Sent, 0) + ValueOr(m.NotSent, 0) +
                    ValueOr(m.Flash, false) + ValueOr(m.IsRead, false) + ValueOr(m.MoneyIsRefunded, false);
  digest.tariffs += ValueOr(m.Tariff, 0.0);
  digest.textBytes +=
      SizeOf(m.Content) + SizeOf(m.Sender) + SizeOf(m.Receiver) + SizeOf(m.Title) + SizeOf(m.Description);
  digest.codes += static_cast<std::int64_t>(ValueOr(m.ActionDateTime, time_t{0})) +
                  (m.MessageType ? *m.MessageType : 0) + (m.Lang ? *m.Lang : 0) + (m.Status ? *m.Status : 0);
}

}  // namespace

struct GsoapClient::Generated {
  // UTF-8 strings kept as they come: gSOAP's default reads text as Latin-1 and loses Persian.
  BasicHttpBinding_USCOREISendServiceProxy proxy{SOAP_C_UTFSTRING};
};

GsoapClient::GsoapClient(std::string endpointUrl)
    : endpointUrl_(std::move(endpointUrl)), generated_(std::make_unique<Generated>()) {}

// Defined here, where Generated is complete, because unique_ptr must see the whole type to delete
// it.
GsoapClient::~GsoapClient() = default;

bool GsoapClient::Finish(bool ok) {
  auto& proxy = generated_->proxy;
  if (!ok) {
    std::ostringstream fault;
    // Must come before destroy, which also releases the fault's text.
    proxy.soap_stream_fault(fault);
    lastError_ = fault.str();
  }
  proxy.destroy();  // frees everything the call deserialized
  return ok;
}

bool GsoapClient::GetMessages(ListingDigest& digest) {
  auto& proxy = generated_->proxy;
  std::string userName = "u";
  std::string password = "p";
  int messageType = 2;
  int index = 1;
  int count = 10;
  arr__ArrayOfstring fromNumbers;
  fromNumbers.string.push_back("30001");
  _sms__GetMessages request;
  // The request only borrows the locals above, so they must outlive the call.
  request.userName = &userName;
  request.password = &password;
  request.messageType = &messageType;
  request.fromNumbers = &fromNumbers;
  request.index = &index;
  request.count = &count;
  _sms__GetMessagesResponse response;
  const bool ok = proxy.GetMessages(endpointUrl_.c_str(), nullptr, &request, response) == SOAP_OK;
  // A successful call without a result still returns true and leaves the digest as it was.
  if (ok && response.GetMessagesResult != nullptr) {
    for (const rec__MessageInfo* message : response.GetMessagesResult->MessageInfo) {
      if (message != nullptr) Read(*message, digest);
    }
  }
  return Finish(ok);
}

bool GsoapClient::GetCredit(double& credit) {
  auto& proxy = generated_->proxy;
  std::string userName = "u";
  std::string password = "p";
  _sms__GetCredit request;
  request.userName = &userName;
  request.password = &password;
  _sms__GetCreditResponse response;
  const bool ok = proxy.GetCredit(endpointUrl_.c_str(), nullptr, &request, response) == SOAP_OK;
  if (ok) credit = ValueOr(response.GetCreditResult, 0.0);
  return Finish(ok);
}

}  // namespace bench
