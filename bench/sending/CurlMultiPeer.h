// The plain HTTP peer of a campaign run on loopback: libcurl's multi interface posting the
// same envelopes over a fixed number of kept connections, with no journal and no parsing
// beyond finding the result code. What the wire and the server cost, and nothing else.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct PeerRun {
  double seconds = 0;
  std::size_t accepted = 0;  // replies with HTTP 200 whose result code is 0
  long connections = 0;      // as libcurl counts the connections it opened
};

// Posts every body to url with the SOAPAction header, `parallel` at once, each handle kept
// with its connection for the next body.
PeerRun PostWithCurlMulti(const std::string& url, const std::string& soapAction,
                          const std::vector<std::string>& bodies, int parallel);

}  // namespace bench
