/*
 * Gives each test its own home folder and environment map, and runs smsdesk-cli as a child process
 * with that map. SetUp points the endpoint at a port that refuses connections, and StartSandbox
 * replaces it with a live sandbox's address. Runs read the map when they start, so a test changes
 * the endpoint after StartSandbox and before the run it is meant for. The free functions at the
 * end supply expected values, input files and checks to the tests.
 */
#include "CliHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DeliveryProgress.h"

namespace {

// A parameterised test's name holds a "/"; the folder stays one level deep.
std::string FolderName(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

}  // namespace

void CliHarness::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  home_ = std::filesystem::temp_directory_path() /
          ("smsdesk-cli-" + std::to_string(::getpid()) + "-" + FolderName(test->name()));
  // Clears what an earlier process with the same id may have left behind; a missing folder is no
  // error here.
  std::filesystem::remove_all(home_);
  std::filesystem::create_directories(home_);
  // A variable mapped to nullopt is removed from the child rather than set empty, so the
  // developer's own settings cannot leak into a run.
  environment_ = {
      {"HOME", home_.string()},   {"XDG_CONFIG_HOME", std::nullopt},
      {"XDG_STATE_HOME", std::nullopt}, {"SMSDESK_STATE_DIR", std::nullopt},
      {"SMSDESK_ENDPOINT", RefusingEndpoint(refusingSocket_)}, {"SMSDESK_CA_FILE", std::nullopt},
      {"SMSDESK_TRACE", std::nullopt}, {"SMSDESK_USER", kDemoUser},
      {"SMSDESK_PASSWORD", kDemoPassword}, {"TZ", "UTC"}, {"NO_COLOR", std::nullopt},
  };
}

void CliHarness::TearDown() {
  sandbox_.reset();
  if (refusingSocket_ >= 0) close(refusingSocket_);
  std::filesystem::remove_all(home_);
}

void CliHarness::StartSandbox(const std::string& timeScale, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{"--accounts", SANDBOX_DEMO_ACCOUNTS, "--time-scale", timeScale};
  arguments.insert(arguments.end(), options.begin(), options.end());
  sandbox_ = std::make_unique<test_support::SandboxProcess>(SANDBOX_EXECUTABLE, arguments);
  environment_["SMSDESK_ENDPOINT"] = sandbox_->EndpointUrl();
}

test_support::ProcessResult CliHarness::Cli(std::vector<std::string> arguments,
                                            std::string input) {
  arguments.insert(arguments.begin(), SMSDESK_CLI_EXECUTABLE);
  return test_support::RunProcess({arguments, std::move(input), environment_});
}

nlohmann::json CliHarness::CliJson(std::vector<std::string> arguments,
                                   std::optional<int> expectedStatus) {
  arguments.push_back("--json");
  const test_support::ProcessResult result = Cli(arguments);
  // This check does not stop the test, so the output is still parsed and a wrong status and bad
  // JSON are both reported.
  if (expectedStatus) {
    EXPECT_EQ(result.exitStatus, *expectedStatus) << result.errorOutput;
  }
  const nlohmann::json document = nlohmann::json::parse(result.output, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << "not JSON: " << result.output;
  // Parsing does not throw; on failure the caller gets an empty object and the test is already
  // marked failed.
  return document.is_discarded() ? nlohmann::json::object() : document;
}

pid_t CliHarness::SpawnCli(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), SMSDESK_CLI_EXECUTABLE);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Runs in the child only, so the test process keeps its own environment; variables outside the
    // map are inherited.
    for (const auto& [name, value] : environment_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1); else ::unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    // These pointers refer into the argument strings, which must stay unchanged until execv; the
    // closing null marks the end of the list.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

std::filesystem::path CliHarness::Write(const std::string& name, const std::string& text) {
  const std::filesystem::path path = home_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::map<std::string, int> FinalTestNumbers() {
  std::map<std::string, int> numbers;
  for (int code = 0; code <= 10; ++code) {
    // Pads to two digits: 7 gives the suffix 07, and 10 stays 10.
    const std::string number =
        std::string(sandbox::kMagicNumberPrefix) + (code < 10 ? "0" : "") + std::to_string(code);
    const sandbox::DeliveryState state = sandbox::RecipientState(number, std::chrono::hours(1));
    if (sandbox::IsFinal(state)) numbers[number] = static_cast<int>(state);
  }
  return numbers;
}

::testing::AssertionResult IsOneErrorLine(const std::string& text) {
  // The prefix test comes first, so empty text fails before size() - 1 could wrap. The first line
  // break must also be the last character, which rejects a second line or a missing break.
  if (!text.starts_with("smsdesk-cli: ") || text.find('\n') != text.size() - 1) {
    return ::testing::AssertionFailure() << "not one smsdesk-cli line: \"" << text << "\"";
  }
  return ::testing::AssertionSuccess();
}

std::string RefusingEndpoint(int& fd) {
  fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero here, so the system picks a free one, and getsockname reads back which.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/SendService.svc";
}

std::string Utf16File(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // Splits each unit into two bytes: 0x0633 is written 06 33 in big-endian order and 33 06 in
    // little-endian. Surrogate pairs pass through as two units.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}
