// The sandbox's request handling, one fuzz input per request. The input's first four
// lines are the method, the target, the Host header and the SOAPAction header; the rest
// is the body. Whatever the request, an XML answer is well-formed XML.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Accounts.h"
#include "Clock.h"
#include "PasswordHash.h"
#include "FuzzCheck.h"
#include "SoapEndpoint.h"

namespace {

// The service's clock standing still, so that one input always gets the same answer.
class StillClock final : public sandbox::Clock {
 public:
  sandbox::TimePoint Now() const override { return sandbox::TimePoint{std::chrono::hours(400000)}; }
};

const sandbox::AccountsFile& Accounts() {
  // One password hash for the whole run, at the lowest cost the accounts file accepts: every
  // request checks a password, and at the usual cost the hash would take most of the run.
  static const sandbox::AccountsFile accounts = sandbox::ParseAccounts(
      "filter casino\n"
      "account u1\npassword-hash " +
      sandbox::PasswordHash::Create("p1", sandbox::PasswordHash::kMinIterations).ToString() +
      "\nuser-id 7\ncredit 1000\ntariff 2\ndaily-limit 50\n"
      "line 30001 private active flash خط اصلی\n"
      "line 3000 public active no-flash خط عمومی\n"
      "received 0912 30001 read a<b & c\n"
      "received 0935 30001 unread سلام\n");
  return accounts;
}

// The next line of the input, without its line break; the rest when no break is left.
std::string TakeLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string line(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

bool IsWellFormedXml(const std::string& text) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  fuzzing::Require(parser != nullptr, "libxml2 makes a parser");
  xmlDocPtr document = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), "answer.xml", nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool wellFormed = document != nullptr && parser->wellFormed && parser->nsWellFormed;
  xmlFreeDoc(document);
  xmlFreeParserCtxt(parser);
  return wellFormed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  sandbox::EndpointRequest request;
  request.method = TakeLine(input);
  request.target = TakeLine(input);
  request.host = TakeLine(input);
  request.soapAction = TakeLine(input);
  request.body = std::string(input);

  StillClock clock;
  sandbox::SmsService service(Accounts(), clock);  // fresh state: each input stands alone
  const sandbox::SoapEndpoint endpoint(service);
  const sandbox::EndpointAnswer answer = endpoint.Handle(request);

  const bool isXml = answer.contentType.rfind("text/xml", 0) == 0;
  if (answer.status == 200 || answer.status == 500) fuzzing::Require(isXml, "a 200 or 500 answer is XML");
  if (isXml) fuzzing::Require(IsWellFormedXml(answer.body), "an XML answer is well-formed:\n" + answer.body);
  return 0;
}
