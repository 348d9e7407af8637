// The contender: a gSOAP client generated at build time from the sandbox's own WSDL, used as
// its generated proxy is meant to be used (one proxy kept, its data freed after each call).
#pragma once

#include <memory>
#include <string>

#include "ListingDigest.h"

namespace bench {

class GsoapClient {
 public:
  explicit GsoapClient(std::string endpointUrl);
  ~GsoapClient();
  GsoapClient(const GsoapClient&) = delete;
  GsoapClient& operator=(const GsoapClient&) = delete;

  // Lists the messages and reads all nineteen fields of each into digest. False on a failure,
  // with LastError telling it.
  bool GetMessages(ListingDigest& digest);

  bool GetCredit(double& credit);

  const std::string& LastError() const { return lastError_; }

 private:
  bool Finish(bool ok);  // keeps the fault's text and frees the call's data

  struct Generated;  // the generated proxy, kept out of this header
  std::string endpointUrl_;
  std::unique_ptr<Generated> generated_;
  std::string lastError_;
};

}  // namespace bench
