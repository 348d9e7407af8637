// The smsdesk-sandbox program itself: how it starts, reports and stops.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "SandboxProcess.h"
#include "SoapEndpoint.h"
#include "TestCertificates.h"
#include "WireHelpers.h"

namespace sandbox {
namespace {

using namespace testing;

std::vector<std::string> Serving(std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--accounts", SANDBOX_DEMO_ACCOUNTS};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SandboxProgram, StopsCleanlyWhenSignalledAsSoonAsItListens) {
  // The stop comes the moment the address is printed, over and over, so a window in which
  // the signal would still kill the program outright shows up in some round.
  for (int round = 0; round < 50; ++round) {
    SandboxProcess sandbox(Serving());
    ASSERT_FALSE(sandbox.ListeningUrl().empty()) << sandbox.Error();
    sandbox.Signal(round % 2 == 0 ? SIGTERM : SIGINT);
    const SandboxProcess::Exit exit = sandbox.WaitForExit();
    ASSERT_TRUE(exit.exited) << "killed by the signal in round " << round;
    EXPECT_EQ(exit.status, 0);
    EXPECT_NE(sandbox.Output().find("smsdesk-sandbox stopped\n"), std::string::npos) << sandbox.Output();
  }
}

TEST(SandboxProgram, OnLoopbackItWarnsOfNothing) {
  SandboxProcess sandbox(Serving());
  ASSERT_EQ(sandbox.ListeningUrl().rfind("http://127.0.0.1:", 0), 0u) << sandbox.Output() << sandbox.Error();
  sandbox.Signal(SIGTERM);
  EXPECT_EQ(sandbox.WaitForExit().status, 0);
  EXPECT_EQ(sandbox.Error(), "");
}

TEST(SandboxProgram, OffLoopbackItWarnsBeforeListening) {
  // 192.0.2.1 is kept for documentation and is on no interface here: the warning comes first,
  // then binding fails, so nothing ever listens off loopback.
  SandboxProcess sandbox({"--listen", "192.0.2.1:0", "--accounts", SANDBOX_DEMO_ACCOUNTS});
  EXPECT_EQ(sandbox.WaitForExit().status, 1);
  EXPECT_EQ(sandbox.Error().rfind("smsdesk-sandbox: warning: 192.0.2.1 is not a loopback address", 0), 0u)
      << sandbox.Error();
  EXPECT_NE(sandbox.Error().find("cannot listen on 192.0.2.1:0"), std::string::npos) << sandbox.Error();
}

TEST(SandboxProgram, OptionOutOfRangeIsAUsageError) {
  SandboxProcess sandbox(Serving({"--timeout", "1e300"}));
  const SandboxProcess::Exit exit = sandbox.WaitForExit();
  EXPECT_EQ(exit.status, 2);
  EXPECT_EQ(sandbox.Error().rfind("smsdesk-sandbox: --timeout must be from 0.01 to 3600 seconds, not 1e300\n", 0),
            0u)
      << sandbox.Error();
  EXPECT_EQ(sandbox.Output(), "");
}

TEST(SandboxProgram, ServesHttpsWithACertificateAndKey) {
  const sms::testing::TestCertificates certificates;
  SandboxProcess sandbox(Serving({"--tls-cert", certificates.Good().certificate.string(), "--tls-key",
                                  certificates.Good().key.string()}));
  const std::string url = sandbox.ListeningUrl();
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << sandbox.Output() << sandbox.Error();
  const std::string host = "127.0.0.1:" + std::to_string(sandbox.ListeningPort());
  const RawReply reply = TlsExchange(sandbox.ListeningPort(), certificates.CaFile(),
                                     "GET " + std::string(kEndpointPath) + "?wsdl HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply.bytes.substr(0, 200);
  EXPECT_NE(reply.bytes.find("location=\"" + url + "\""), std::string::npos) << "the WSDL names the address served";
  sandbox.Signal(SIGTERM);
  EXPECT_EQ(sandbox.WaitForExit().status, 0);
}

TEST(SandboxProgram, KeyOfAnotherCertificateStopsItAtStart) {
  const sms::testing::TestCertificates certificates;
  SandboxProcess sandbox(Serving({"--tls-cert", certificates.Good().certificate.string(), "--tls-key",
                                  certificates.OtherHost().key.string()}));
  EXPECT_EQ(sandbox.WaitForExit().status, 2);
  EXPECT_EQ(sandbox.Error(), "smsdesk-sandbox: cannot use the key " + certificates.OtherHost().key.string() +
                                ": key values mismatch\n");
  EXPECT_EQ(sandbox.Output().find("listening"), std::string::npos);
}

TEST(SandboxProgram, OutOfFileDescriptorsItWarnsOnceAndRecovers) {
  SandboxProcess sandbox(Serving(), 40u);
  const std::uint16_t port = sandbox.ListeningPort();
  ASSERT_NE(port, 0) << sandbox.Output() << sandbox.Error();
  {
    // Connections that send nothing hold a descriptor each in the sandbox until they close.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(sandbox.WaitForError("cannot accept a connection")) << sandbox.Error();
  }
  ASSERT_TRUE(sandbox.WaitForError("accepting connections again")) << sandbox.Error();
  const RawReply reply = Exchange(port, "GET " + std::string(kEndpointPath) + "?wsdl HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply.bytes.substr(0, 200);
  sandbox.Signal(SIGTERM);
  EXPECT_EQ(sandbox.WaitForExit().status, 0);
  // Connections still queued when the idle ones close may run out of descriptors again for a
  // moment; each outage is told once, so the first one ends in its recovery line.
  const std::string& error = sandbox.Error();
  const std::string firstOutage = error.substr(0, error.find("accepting connections again"));
  EXPECT_EQ(Occurrences(firstOutage, "cannot accept"), 1u) << error;
}

}  // namespace
}  // namespace sandbox
