// smsdesk-cli login and logout against a real Secret Service: gnome-keyring-daemon on a
// private session bus (dbus-run-session), with a keyring of the test's own home. A kept
// password serves the commands that are given none; a refused one is never kept; the store
// never holds it.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliHarness.h"
#include "KeyringSession.h"

namespace {

using nlohmann::json;

class KeyringLogin : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    StartSandbox("1");
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    environment_["XDG_RUNTIME_DIR"] = std::nullopt;
    environment_["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    environment_["DISPLAY"] = std::nullopt;
    environment_["CLI"] = SMSDESK_CLI_EXECUTABLE;
  }

  // Runs script under a session bus of its own, with the keyring unlocked; each line's
  // output, then "status N" for it, goes to standard output.
  test_support::ProcessResult InKeyringSession(const std::string& script) {
    const std::string whole =
        std::string(test_support::kUnlockedKeyringScript) +
        "run() { \"$@\"; echo \"status $?\"; }\n" +
        script;
    return test_support::RunProcess({{"/usr/bin/dbus-run-session", "--", "/bin/bash", "-c", whole}, "", environment_});
  }

  // Every file under the folder, read as bytes.
  std::string FilesUnder(const std::filesystem::path& folder) {
    std::string all;
    if (!std::filesystem::exists(folder)) return all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
};

TEST_F(KeyringLogin, AKeptPasswordServesEveryCommandUntilLogout) {
  const auto session = InKeyringSession(
      "run \"$CLI\" login\n"
      "run env -u SMSDESK_PASSWORD \"$CLI\" credit\n"
      "run env -u SMSDESK_PASSWORD \"$CLI\" send --from 30001234 --to 09121234567 --text kept\n"
      "run env -u SMSDESK_PASSWORD \"$CLI\" logout\n"
      "run env -u SMSDESK_PASSWORD \"$CLI\" credit\n");
  ASSERT_EQ(session.exitStatus, 0) << session.errorOutput;
  EXPECT_NE(session.output.find("status 0\ncredit"), std::string::npos) << session.output;
  const std::string afterLogin = session.output.substr(session.output.find("status 0\n") + 9);
  EXPECT_NE(afterLogin.find("credit"), std::string::npos) << session.output;
  EXPECT_NE(session.errorOutput.find("is kept in the desktop's keyring"), std::string::npos) << session.errorOutput;
  EXPECT_NE(session.errorOutput.find("was taken out of the keyring"), std::string::npos) << session.errorOutput;
  // Read from the keyring: credit and send, then logout; credit then has no password.
  EXPECT_EQ(session.output.substr(session.output.rfind("status ")), "status 2\n") << session.output;
  EXPECT_NE(session.errorOutput.find("no password"), std::string::npos) << session.errorOutput;
  std::size_t ok = 0;
  for (std::size_t at = session.output.find("status 0"); at != std::string::npos;
       at = session.output.find("status 0", at + 1)) {
    ++ok;
  }
  EXPECT_EQ(ok, 4u) << session.output;  // login, credit, send, logout

  EXPECT_EQ(FilesUnder(home_ / "state").find(kDemoPassword), std::string::npos) << "the store holds the password";
  EXPECT_EQ(FilesUnder(home_ / ".local" / "share" / "keyrings").find(kDemoPassword), std::string::npos)
      << "the keyring file holds it in the clear";
}

TEST_F(KeyringLogin, APasswordTheServiceRefusesIsNotKept) {
  environment_["SMSDESK_PASSWORD"] = "not-the-password";
  const auto session = InKeyringSession(
      "run \"$CLI\" login\n"
      "run env -u SMSDESK_PASSWORD \"$CLI\" credit\n");
  ASSERT_EQ(session.exitStatus, 0) << session.errorOutput;
  EXPECT_EQ(session.output, "status 1\nstatus 2\n") << session.output << session.errorOutput;
  EXPECT_NE(session.errorOutput.find("nothing was kept"), std::string::npos) << session.errorOutput;
}

}  // namespace
