// The throwaway certificates checked with OpenSSL's own verification, as a TLS client would.
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <ostream>

namespace sms::testing {
namespace {

using CertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

// A file that can't be opened or parsed gives a null pointer, which callers must check. When fopen
// fails, unique_ptr skips its deleter, so fclose is never called on null.
CertificatePtr ReadCertificate(const std::filesystem::path& path) {
  const FilePtr file(std::fopen(path.c_str(), "r"), &std::fclose);
  return CertificatePtr(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free);
}

KeyPtr ReadKey(const std::filesystem::path& path) {
  const FilePtr file(std::fopen(path.c_str(), "r"), &std::fclose);
  return KeyPtr(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
}

// X509_V_OK, or the reason a client trusting only the test CA refuses the certificate.
int VerifyAgainstCa(X509* certificate, const std::filesystem::path& caFile) {
  const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
  // The store holds this one file and no extra certificates are passed to the context, so a leaf
  // passes only if its issuer is the test CA.
  X509_STORE_load_file(store.get(), caFile.c_str());
  const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                               &X509_STORE_CTX_free);
  X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr);
  // Makes verification also check that the key usages permit a TLS server, as a client would.
  X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
  // The result can be dropped because the context keeps the outcome, X509_V_OK included. Names are
  // not compared here; IsFor does that.
  X509_verify_cert(context.get());
  return X509_STORE_CTX_get_error(context.get());
}

bool IsFor(X509* certificate, const std::string& name) {
  const bool isAddress = name.find_first_not_of("0123456789.") == std::string::npos;
  return isAddress ? X509_check_ip_asc(certificate, name.c_str(), 0) == 1
                   : X509_check_host(certificate, name.c_str(), name.size(), 0, nullptr) == 1;
}

// The accessor is a member pointer because the rows are built when the tests are registered,
// before any certificates exist.
struct CertificateCase {
  const char* name;
  const CertificateFiles& (TestCertificates::*files)() const;
  int verification;
  bool forLoopbackNames;  // for both 127.0.0.1 and localhost
};

// Test names carry the row name; the listing shows it instead of the row's bytes.
void PrintTo(const CertificateCase& row, std::ostream* out) { *out << row.name; }

class TestCertificatesTest : public ::testing::TestWithParam<CertificateCase> {
 protected:
  // All rows share one set, since they only read it and making keys for each would be wasted work.
  // A pointer lets the set be made when the suite starts and its directory be removed when the
  // suite ends.
  static void SetUpTestSuite() { certificates_ = new TestCertificates; }
  static void TearDownTestSuite() {
    delete certificates_;
    certificates_ = nullptr;
  }
  static TestCertificates* certificates_;
};
TestCertificates* TestCertificatesTest::certificates_ = nullptr;

TEST_P(TestCertificatesTest, VerifiesAsDescribed) {
  const CertificateCase& c = GetParam();
  const CertificateFiles& files = (certificates_->*c.files)();
  const CertificatePtr certificate = ReadCertificate(files.certificate);
  const KeyPtr key = ReadKey(files.key);
  ASSERT_TRUE(certificate);
  ASSERT_TRUE(key);
  EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1) << "the key belongs to the certificate";

  // The second verification only supplies the text of the message and runs only when the
  // comparison fails.
  EXPECT_EQ(VerifyAgainstCa(certificate.get(), certificates_->CaFile()), c.verification)
      << X509_verify_cert_error_string(VerifyAgainstCa(certificate.get(), certificates_->CaFile()));
  EXPECT_EQ(IsFor(certificate.get(), TestCertificates::kIpAddress), c.forLoopbackNames);
  EXPECT_EQ(IsFor(certificate.get(), TestCertificates::kHostName), c.forLoopbackNames);
  // Another loopback address, to show that the address entry matches exactly and not as a range.
  EXPECT_FALSE(IsFor(certificate.get(), "127.0.0.2"));
}

// Each faulty certificate has a single fault. OtherHost expects X509_V_OK because the chain check
// ignores names, and its fault shows only in the last column; the other two carry the right names
// and fail the chain check.
INSTANTIATE_TEST_SUITE_P(
    Certificates, TestCertificatesTest,
    ::testing::Values(CertificateCase{"Good", &TestCertificates::Good, X509_V_OK, true},
                      CertificateCase{"Expired", &TestCertificates::Expired, X509_V_ERR_CERT_HAS_EXPIRED, true},
                      CertificateCase{"OtherHost", &TestCertificates::OtherHost, X509_V_OK, false},
                      CertificateCase{"UnknownIssuer", &TestCertificates::UnknownIssuer,
                                      X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, true}),
    [](const ::testing::TestParamInfo<CertificateCase>& info) { return std::string(info.param.name); });

// The table shows only which names this certificate lacks. This test shows that it does carry a
// usable one, so the mismatch there isn't caused by an absent name.
TEST(TestCertificatesLifetime, OtherHostIsForItsOwnName) {
  const TestCertificates certificates;
  const CertificatePtr certificate = ReadCertificate(certificates.OtherHost().certificate);
  ASSERT_TRUE(certificate);
  EXPECT_TRUE(IsFor(certificate.get(), TestCertificates::kOtherHostName));
}

TEST(TestCertificatesLifetime, EachSetHasItsOwnDirectoryRemovedAtTheEnd) {
  std::filesystem::path first;
  {
    // Both sets are alive at once, so the names can't be equal merely because one directory was
    // removed and its name reused.
    const TestCertificates certificates;
    const TestCertificates another;
    // Copies the path, because Directory returns a reference into an object that is gone after the
    // block.
    first = certificates.Directory();
    EXPECT_NE(first, another.Directory());
    EXPECT_TRUE(std::filesystem::exists(certificates.Good().key));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
}

}  // namespace
}  // namespace sms::testing
