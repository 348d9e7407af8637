// After a call, no copy of the password is left in the process's memory: every readable
// region, freed heap blocks, stacks and the TLS library's buffers included, is searched for a
// password made at run time. The service runs in a sandbox process of its own, so the only
// copies here are the client's. The password is long enough that every string holding it has
// a buffer on the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <sstream>
#include <streambuf>

#include "CliHarness.h"
#include "Commands.h"
#include "ProcessMemory.h"
#include "RunCli.h"
#include "TestCertificates.h"
#include <smsdesk/Client.h>

namespace {

constexpr std::size_t kPasswordLength = 40;

// Standard input read in place from the test's own wiped buffer, so that no stream keeps a copy.
class InPlaceInput : public std::streambuf {
 public:
  explicit InPlaceInput(const std::string& text) {
    char* start = const_cast<char*>(text.data());
    setg(start, start, start + text.size());
  }
};

class SecretsInMemory : public CliHarness {
 protected:
  void TearDown() override {
    const std::vector<std::uintptr_t> copies = password_.FindInMemory();
    for (const std::uintptr_t address : copies) {
      ADD_FAILURE() << "a copy of the password at 0x" << std::hex << address << " in "
                    << test_support::MappingOf(address);
    }
    CliHarness::TearDown();
  }

  void StartSandboxOver(bool secure) {
    std::vector<std::string> options;
    if (secure) {
      const auto& certificates = sms::testing::SharedTestCertificates();
      options = {"--tls-cert", certificates.Good().certificate.string(), "--tls-key",
                 certificates.Good().key.string()};
    }
    StartSandbox("600", options);
    endpoint_ = sandbox_->EndpointUrl();
    ASSERT_EQ(endpoint_.starts_with("https://"), secure) << endpoint_;
  }

  sms::ServiceSettings Settings() const {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = endpoint_;
    if (endpoint_.starts_with("https://")) {
      settings.trustedCaFile = sms::testing::SharedTestCertificates().CaFile().string();
    }
    return settings;
  }

  // Runs smsdesk-cli in this process, with the test's environment and no terminal.
  int RunCliHere(const std::vector<std::string>& arguments, std::istream& input,
                 const sms::SecretText* passwordVariable = nullptr) {
    std::map<std::string, std::string> variables{{"HOME", home_.string()},
                                                 {"SMSDESK_ENDPOINT", endpoint_},
                                                 {"SMSDESK_USER", kDemoUser},
                                                 {"TZ", "UTC"}};
    if (endpoint_.starts_with("https://")) {
      variables["SMSDESK_CA_FILE"] = sms::testing::SharedTestCertificates().CaFile().string();
    }
    const smsdesk::Environment environment = [&](const std::string& name) -> std::optional<std::string> {
      // A fresh copy each time, as a process's environment gives: the program's to wipe.
      if (name == "SMSDESK_PASSWORD") {
        return passwordVariable ? std::optional<std::string>(passwordVariable->Text()) : std::nullopt;
      }
      const auto found = variables.find(name);
      return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    std::ostringstream out;
    std::ostringstream err;
    const cli::CliStreams streams{input, out, err, false};
    const int status = cli::RunCli(arguments, streams, environment,
                                   [](const std::string&) { return std::nullopt; });
    error_ = err.str();
    return status;
  }

  // The password in a file only the test wrote, from a buffer it wiped.
  std::string PasswordFile() {
    const std::string path = (home_ / "password").string();
    const sms::SecretText password = password_.Unmasked();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, password.Text().data(), password.Size()), static_cast<ssize_t>(password.Size()));
    EXPECT_EQ(write(fd, "\n", 1), 1);
    close(fd);
    return path;
  }

  const test_support::MaskedSecret password_ = test_support::MaskedSecret::Random(kPasswordLength);
  std::string endpoint_;
  std::string error_;
};

class SecretsInMemoryOver : public SecretsInMemory, public ::testing::WithParamInterface<bool> {};

// The service layer alone: the request, its envelope, the trace and the TLS record.
TEST_P(SecretsInMemoryOver, ClientCallsLeaveNoCopy) {
  StartSandboxOver(GetParam());
  std::string traced;
  const sms::Client client(Settings(), [&](const std::string& text) { traced += text; });
  {
    const sms::SecretText password = password_.Unmasked();
    const auto credit = client.GetCredit(kDemoUser, password.Text());
    ASSERT_TRUE(credit) << credit.failure().detail;
    EXPECT_EQ(credit.value(), -1);  // a password the service does not know
    const auto sent = client.SendBatchSms(kDemoUser, password.Text(), {"09120000001"}, kDemoLine, "hi", false);
    ASSERT_TRUE(sent) << sent.failure().detail;
  }
  EXPECT_NE(traced.find("<password>***</password>"), std::string::npos) << traced;
}

// The whole command line program: the password read from a file, the commands' own copies.
TEST_P(SecretsInMemoryOver, CommandsLeaveNoCopy) {
  StartSandboxOver(GetParam());
  const std::string file = PasswordFile();
  std::istringstream noInput;
  EXPECT_EQ(RunCliHere({"credit", "--password-file", file}, noInput), cli::kServiceCode) << error_;
  EXPECT_EQ(RunCliHere({"send", "--password-file", file, "--from", kDemoLine, "--to", "09120000001", "--text", "hi"},
                       noInput),
            cli::kServiceCode)
      << error_;
}

INSTANTIATE_TEST_SUITE_P(, SecretsInMemoryOver, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_F(SecretsInMemory, PasswordFromStandardInputOrTheEnvironmentLeavesNoCopy) {
  StartSandboxOver(false);
  {
    sms::SecretText typed = password_.Unmasked();
    typed.Append('\n');
    InPlaceInput buffer(typed.Text());
    std::istream input(&buffer);
    EXPECT_EQ(RunCliHere({"credit", "--password-file", "-"}, input), cli::kServiceCode) << error_;
  }
  std::istringstream noInput;
  const sms::SecretText password = password_.Unmasked();
  EXPECT_EQ(RunCliHere({"inbox"}, noInput, &password), cli::kServiceCode) << error_;
}

}  // namespace
