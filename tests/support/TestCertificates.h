// A throwaway certificate authority and server certificates for TLS tests, made with OpenSSL
// when a test starts, written as PEM files into a fresh temporary directory and removed with it.
#pragma once

#include <filesystem>
#include <string>

namespace sms::testing {

// A server's certificate and its private key, both PEM files.
struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class TestCertificates {
 public:
  // The names the good certificate is for: an IP address entry and a DNS name entry.
  static constexpr char kIpAddress[] = "127.0.0.1";
  static constexpr char kHostName[] = "localhost";
  // The only name the wrong-host certificate is for.
  static constexpr char kOtherHostName[] = "other.invalid";

  // Makes the CA and every certificate below; throws std::runtime_error when OpenSSL fails.
  TestCertificates();
  ~TestCertificates();  // removes the directory and everything in it
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }

  // The CA's certificate: what a client is told to trust.
  const std::filesystem::path& CaFile() const { return caFile_; }

  // Signed by the CA, valid now, for 127.0.0.1 and localhost.
  const CertificateFiles& Good() const { return good_; }
  // Signed by the CA and for 127.0.0.1 and localhost, but its validity ended yesterday.
  const CertificateFiles& Expired() const { return expired_; }
  // Signed by the CA and valid now, but for other.invalid only.
  const CertificateFiles& OtherHost() const { return otherHost_; }
  // As Good, but with an RSA key that may also encipher: for the suites with RSA key exchange.
  const CertificateFiles& GoodRsa() const { return goodRsa_; }
  // Valid now and for 127.0.0.1 and localhost, but signed by a second CA that nothing trusts.
  const CertificateFiles& UnknownIssuer() const { return unknownIssuer_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path caFile_;
  CertificateFiles good_;
  CertificateFiles goodRsa_;
  CertificateFiles expired_;
  CertificateFiles otherHost_;
  CertificateFiles unknownIssuer_;
};

// One set for the whole test program, made on first use: generating keys is the slow part.
const TestCertificates& SharedTestCertificates();

}  // namespace sms::testing
