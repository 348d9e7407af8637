#include "TlsContext.h"

#include <openssl/ssl.h>

namespace sandbox {
namespace {

namespace ssl = boost::asio::ssl;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& file, const std::string& reason) {
  throw TlsSetupError("cannot use the " + what + " " + file.string() + ": " + reason);
}

}  // namespace

ssl::context MakeTlsContext(const TlsFiles& files) {
  ssl::context context(ssl::context::tls_server);
  SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
  context.set_options(ssl::context::default_workarounds | ssl::context::no_compression);

  // Read here so that a missing file is told as such, not as an OpenSSL error code.
  for (const auto& [what, file] : {std::pair{"certificate", files.certificate}, std::pair{"key", files.key}}) {
    if (!std::filesystem::is_regular_file(file)) {
      Fail(what, file, "no such file");
    }
  }
  boost::system::error_code error;
  context.use_certificate_chain_file(files.certificate.string(), error);
  if (error) Fail("certificate", files.certificate, error.message());
  // This also refuses a key that does not belong to the certificate ("key values mismatch").
  context.use_private_key_file(files.key.string(), ssl::context::pem, error);
  if (error) Fail("key", files.key, error.message());
  return context;
}

}  // namespace sandbox
