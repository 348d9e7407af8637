// The server side of TLS: the sandbox's certificate and key, and TLS 1.2 as the oldest version.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include "HttpServer.h"

namespace sandbox {

// Throws TlsSetupError when a file cannot be read, is not PEM, or the key does not fit the certificate.
boost::asio::ssl::context MakeTlsContext(const TlsFiles& files);

}  // namespace sandbox
