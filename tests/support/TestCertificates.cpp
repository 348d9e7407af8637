/*
 * Builds small X.509 chains in memory with OpenSSL and writes them as PEM files into a new
 * temporary directory, one certificate for each outcome a TLS test needs. The constructor makes a
 * self-signed CA and the leaves it signs, then a second CA and its one leaf. A leaf starts as a
 * Request: WriteLeaf makes the key, MakeCertificate fills in and signs the certificate, and both
 * are written out. OpenSSL failures become exceptions in Check, and the smart pointers free what
 * was made until then. The directory lives as long as the object.
 */
#include "TestCertificates.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdlib.h>  // mkdtemp

#include <chrono>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace sms::testing {
namespace {

// The free function is a template argument, so the deleter holds no state and a handle stays the
// size of a plain pointer.
template <auto Free>
struct Freer {
  template <typename T>
  void operator()(T* handle) const {
    Free(handle);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, Freer<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO_free_all>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;

constexpr long kHour = 60 * 60;
constexpr long kDay = 24 * kHour;

// Reports the oldest queued OpenSSL error, then empties the queue, so that a later failure does
// not show a reason left over from this one.
void Check(bool ok, const char* what) {
  if (ok) return;
  char reason[256] = "no reason given";
  if (const unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw std::runtime_error(std::string("test certificates: ") + what + ": " + reason);
}

// P-256 keys: quick to make, and good for TLS 1.2 and 1.3 alike.
KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "making a key");
  return key;
}

// The issuer of a certificate; a CA's own certificate has none and signs itself.
struct Issuer {
  X509* certificate = nullptr;
  EVP_PKEY* key = nullptr;
};

// The constructor below fills this by position, so the order of the fields matters; rsa comes last
// and may be left out.
struct Request {
  std::string commonName;
  bool isCa = false;
  std::string altNames;  // subjectAltName value, e.g. "IP:127.0.0.1,DNS:localhost"
  long validFrom = -kHour;  // seconds from now
  long validUntil = 7 * kDay;
  long serial = 1;
  bool rsa = false;  // an RSA key, whose certificate also allows key encipherment
};

// The context tells OpenSSL which certificates to read for computed values: "hash" needs the
// subject's public key, "keyid" the issuer's key identifier. X509_add_ext adds a copy, so the
// extension made here is still freed here.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  Check(extension != nullptr, "making an extension");
  Check(X509_add_ext(certificate, extension.get(), -1) == 1, "adding an extension");
}

// The order counts: key and subject must be set before the extensions and the self-signed case
// read them, and signing comes last because the signature covers all the rest.
CertificatePtr MakeCertificate(EVP_PKEY* key, const Request& request, Issuer issuer) {
  CertificatePtr certificate(X509_new());
  Check(certificate != nullptr, "X509_new");
  X509* cert = certificate.get();
  // The field counts from 0, so 2 stands for v3, the version that may carry extensions.
  Check(X509_set_version(cert, 2) == 1, "setting the version");  // X.509 v3
  Check(ASN1_INTEGER_set(X509_get_serialNumber(cert), request.serial) == 1, "setting the serial");
  Check(X509_gmtime_adj(X509_getm_notBefore(cert), request.validFrom) != nullptr, "setting notBefore");
  Check(X509_gmtime_adj(X509_getm_notAfter(cert), request.validUntil) != nullptr, "setting notAfter");
  Check(X509_set_pubkey(cert, key) == 1, "setting the public key");

  X509_NAME* subject = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(request.commonName.c_str()), -1, -1,
                                   0) == 1,
        "setting the subject");
  // With no issuer given, the certificate becomes its own: the next line then copies the subject
  // name set just above.
  if (issuer.certificate == nullptr) issuer = {cert, key};
  Check(X509_set_issuer_name(cert, X509_get_subject_name(issuer.certificate)) == 1, "setting the issuer");

  AddExtension(cert, issuer.certificate, NID_subject_key_identifier, "hash");
  if (request.isCa) {
    AddExtension(cert, issuer.certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, issuer.certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Fails unless the issuer has a subject key identifier, which is why a CA gets one above too.
    AddExtension(cert, issuer.certificate, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert, issuer.certificate, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, issuer.certificate, NID_key_usage,
                 request.rsa ? "critical,digitalSignature,keyEncipherment" : "critical,digitalSignature");
    AddExtension(cert, issuer.certificate, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, issuer.certificate, NID_subject_alt_name, request.altNames);
  }
  // Returns the length of the signature, not 1, on success.
  Check(X509_sign(cert, issuer.key, EVP_sha256()) > 0, "signing");
  return certificate;
}

BioPtr OpenForWriting(const std::filesystem::path& path) {
  BioPtr file(BIO_new_file(path.c_str(), "w"));
  Check(file != nullptr, ("creating " + path.string()).c_str());
  return file;
}

void WriteCertificate(const std::filesystem::path& path, X509* certificate) {
  const BioPtr file = OpenForWriting(path);
  Check(PEM_write_bio_X509(file.get(), certificate) == 1, "writing a certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
  const BioPtr file = OpenForWriting(path);
  // No cipher and no password: the key is stored unencrypted, so a server can load it without
  // being asked for one.
  Check(PEM_write_bio_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
}

std::filesystem::path MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "smsdesk-certificates-XXXXXX").string();
  // Replaces the six X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "test certificates: creating " + pattern);
  }
  return pattern;
}

// Makes the leaf certificate named name (name.pem, name-key.pem) in directory.
CertificateFiles WriteLeaf(const std::filesystem::path& directory, const std::string& name, const Request& request,
                           Issuer issuer) {
  const KeyPtr key = request.rsa ? KeyPtr(EVP_RSA_gen(2048)) : NewKey();
  Check(key != nullptr, "making a key");
  const CertificatePtr certificate = MakeCertificate(key.get(), request, issuer);
  CertificateFiles files{directory / (name + ".pem"), directory / (name + "-key.pem")};
  WriteCertificate(files.certificate, certificate.get());
  WriteKey(files.key, key.get());
  return files;
}

}  // namespace

TestCertificates::TestCertificates() : directory_(MakeTemporaryDirectory()) {
  try {
    const std::string bothNames = std::string("IP:") + kIpAddress + ",DNS:" + kHostName;

    const KeyPtr caKey = NewKey();
    const CertificatePtr ca = MakeCertificate(caKey.get(), {"smsdesk test CA", true, "", -kHour, 7 * kDay, 1}, {});
    caFile_ = directory_ / "ca.pem";
    WriteCertificate(caFile_, ca.get());
    // Only borrows the pointers: ca and caKey must outlive the leaves signed with it.
    const Issuer byCa{ca.get(), caKey.get()};

    good_ = WriteLeaf(directory_, "good", {kHostName, false, bothNames, -kHour, 7 * kDay, 2}, byCa);
    goodRsa_ = WriteLeaf(directory_, "good-rsa", {kHostName, false, bothNames, -kHour, 7 * kDay, 7, true}, byCa);
    // Valid from 48 to 24 hours ago, so only the dates differ in kind from the good certificate.
    expired_ = WriteLeaf(directory_, "expired", {kHostName, false, bothNames, -2 * kDay, -kDay, 3}, byCa);
    otherHost_ = WriteLeaf(directory_, "other-host",
                           {kOtherHostName, false, std::string("DNS:") + kOtherHostName, -kHour, 7 * kDay, 4}, byCa);

    // This CA's certificate is never written to a file; a client given ca.pem cannot build a chain
    // to it.
    const KeyPtr strangerKey = NewKey();
    const CertificatePtr stranger =
        MakeCertificate(strangerKey.get(), {"smsdesk untrusted test CA", true, "", -kHour, 7 * kDay, 5}, {});
    unknownIssuer_ = WriteLeaf(directory_, "unknown-issuer", {kHostName, false, bothNames, -kHour, 7 * kDay, 6},
                               {stranger.get(), strangerKey.get()});
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the directory is
    // removed here. The error_code overload keeps a failed removal from replacing the first
    // exception.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    throw;
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

const TestCertificates& SharedTestCertificates() {
  // Initialised once even when threads race here, and destroyed at normal program exit, which
  // removes the directory. If the constructor throws, the next call tries again.
  static const auto certificates = std::make_unique<TestCertificates>();
  return *certificates;
}

}  // namespace sms::testing
