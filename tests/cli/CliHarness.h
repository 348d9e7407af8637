// Runs the real smsdesk-cli with an environment of the test's own: a fresh home, the
// demo account, and the sandbox's address when there is one.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

inline constexpr char kDemoUser[] = "demo";
inline constexpr char kDemoPassword[] = "demo-pass";
inline constexpr char kDemoLine[] = "30001234";

class CliHarness : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a sandbox whose clock runs timeScale times faster, with more options, for this
  // test alone.
  void StartSandbox(const std::string& timeScale = "600", const std::vector<std::string>& options = {});

  test_support::ProcessResult Cli(std::vector<std::string> arguments, std::string input = "");

  // Runs with --json added and parses standard output; no status is expected without one.
  nlohmann::json CliJson(std::vector<std::string> arguments,
                         std::optional<int> expectedStatus = 0);

  // Starts smsdesk-cli with these arguments and returns at once, its output thrown away: for
  // a test that kills it at a moment of its own choosing. The caller waits for it.
  pid_t SpawnCli(std::vector<std::string> arguments) const;

  std::filesystem::path Write(const std::string& name, const std::string& text);

  // The environment every run gets; a test changes it before running.
  std::map<std::string, std::optional<std::string>> environment_;
  std::filesystem::path home_;
  std::unique_ptr<test_support::SandboxProcess> sandbox_;
  int refusingSocket_ = -1;  // holds the refusing port, so that no sandbox can take it
};

// Every sandbox test number whose state ends final, with the state the sandbox's table
// gives it: 1 to 4 and 6 to 10.
std::map<std::string, int> FinalTestNumbers();

// The text as a UTF-16 file with its byte order mark, as spreadsheets and Notepad save it.
std::string Utf16File(const std::u16string& text, bool bigEndian);

// One line ending in a line break, starting with the program's name.
::testing::AssertionResult IsOneErrorLine(const std::string& text);

// An address on 127.0.0.1 where nothing listens: a port bound to socket, which never
// listens, so connections are refused for as long as the socket stays open.
std::string RefusingEndpoint(int& socket);
