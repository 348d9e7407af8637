// The window program's command line, run for real without any display: --help and
// --version print and exit, and a bad setting stops it before a window could open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SettingsTestFolder.h"

namespace {

using test_support::ProcessResult;
using test_support::RunProcess;

class WindowCommandLine : public SettingsTestFolder {
 protected:
  // The window with these arguments, or (a first argument starting with "/") a command that
  // starts it.
  ProcessResult Run(std::vector<std::string> arguments,
                    std::map<std::string, std::optional<std::string>> environment = {}) {
    // The empty check must come first, since front() of an empty vector is undefined. An argument
    // list that starts with a path is run as it stands.
    if (arguments.empty() || !arguments.front().starts_with("/")) {
      arguments.insert(arguments.begin(), SMSDESK_EXECUTABLE);
    }
    // No display of any kind, and a home of the test's own.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME",
                             "SMSDESK_ENDPOINT", "SMSDESK_CA_FILE", "SMSDESK_TRACE"}) {
      // No value means that the variable is removed from the child, so one set in the tester's
      // shell can't leak in. try_emplace leaves alone what the test itself passed.
      environment.try_emplace(name, std::nullopt);
    }
    environment.try_emplace("HOME", folder_.string());
    // The empty string is the standard input. The default deadline of 60 seconds applies; a
    // program still running then is killed and reports status -1, which fails the tests instead of
    // hanging them.
    return RunProcess({arguments, "", environment});
  }
};

TEST_F(WindowCommandLine, HelpListsEveryOptionAndVariableAndTheSettingsFile) {
  const ProcessResult result = Run({"--help"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.errorOutput, "");
  for (const char* piece :
       {"--help", "--version", "--endpoint URL", "SMSDESK_ENDPOINT", "--ca-file FILE",
        "SMSDESK_CA_FILE", "--trace", "SMSDESK_TRACE=1", "--config FILE", "endpoint",
        "service-namespace", "arrays-namespace", "connect-timeout-ms", "reply-timeout-ms",
        "ca-file"}) {
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece << " missing";
  }
  // The help has to show the path worked out for this run's HOME, not a general description of it.
  const std::string settingsFile = (folder_ / ".config/smsdesk/smsdesk.conf").string();
  EXPECT_NE(result.output.find("Settings file: " + settingsFile), std::string::npos)
      << result.output;
}

TEST_F(WindowCommandLine, HelpNamesTheXdgSettingsFileWhenThatIsWhereItIs) {
  const ProcessResult result = Run({"-h"}, {{"XDG_CONFIG_HOME", (folder_ / "xdg").string()}});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.output.find((folder_ / "xdg/smsdesk/smsdesk.conf").string()),
            std::string::npos);
}

TEST_F(WindowCommandLine, WithoutAnAbsoluteHomeTheWorkingFoldersSettingsFileIsNotRead) {
  // Read, this file would stop the window naming reply-timeout-ms.
  Write(".config/smsdesk/smsdesk.conf", "reply-timeout-ms = 0\n");
  // HOME is removed, empty, then relative. Each time both the help and a refused start have to
  // leave the file in the working folder unread.
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>(""),
                                                 std::optional<std::string>(".")}) {
    // env -C changes the folder of the child only, so this test process keeps its own. The leading
    // "/" of the path keeps Run from putting the executable in front.
    const ProcessResult help = Run({"/usr/bin/env", "-C", folder_.string(), SMSDESK_EXECUTABLE, "--help"},
                                   {{"HOME", home}});
    EXPECT_EQ(help.exitStatus, 0) << help.errorOutput;
    EXPECT_NE(help.output.find("Settings file: none (HOME is not an absolute folder"), std::string::npos)
        << help.output;
    // The bad endpoint makes the program stop before any window. Its message must name the
    // endpoint and not reply-timeout-ms, which would show that the file had been read after all.
    const ProcessResult refused =
        Run({"/usr/bin/env", "-C", folder_.string(), SMSDESK_EXECUTABLE, "--endpoint", "ftp://x/"},
            {{"HOME", home}});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.errorOutput.find("ftp://x/"), std::string::npos) << refused.errorOutput;
    EXPECT_EQ(refused.errorOutput.find("reply-timeout-ms"), std::string::npos) << refused.errorOutput;
  }
}

TEST_F(WindowCommandLine, VersionPrintsTheProjectVersion) {
  const ProcessResult result = Run({"--version"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  // The whole output is compared, so any extra line on standard output fails the test.
  EXPECT_EQ(result.output, std::string("smsdesk ") + SMSDESK_VERSION_TEXT + "\n");
  EXPECT_EQ(result.errorOutput, "");
}

// One start that must be refused, with the arguments and variables given to Run. In the
// environment a missing value removes a variable, as in ProcessRun.
struct BadStart {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::optional<std::string>> environment;
  const char* settingsFile;  // written as the default settings file; nullptr: none
  const char* expected;      // in the one line on standard error
};

void PrintTo(const BadStart& row, std::ostream* out) { *out << row.name; }

class WindowBadStart : public WindowCommandLine, public ::testing::WithParamInterface<BadStart> {};

TEST_P(WindowBadStart, StopsWithStatusTwoAndOneLineOnStandardError) {
  const BadStart& row = GetParam();
  if (row.settingsFile) Write(".config/smsdesk/smsdesk.conf", row.settingsFile);
  const ProcessResult result = Run(row.arguments, row.environment);
  EXPECT_EQ(result.exitStatus, 2) << result.errorOutput;
  EXPECT_EQ(result.output, "");
  ASSERT_FALSE(result.errorOutput.empty());
  // The first line break must be the last character, which means exactly one full line. The ASSERT
  // above is needed: for an empty text find gives npos and size() - 1 wraps to the same number, so
  // this check would pass.
  EXPECT_EQ(result.errorOutput.find('\n'), result.errorOutput.size() - 1) << result.errorOutput;
  EXPECT_TRUE(result.errorOutput.starts_with("smsdesk: ")) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find(row.expected), std::string::npos) << result.errorOutput;
}

// EndpointOptionBesideQtOptions puts Qt's own -platform option first and uses the "=" form, so the
// parser has to let Qt's arguments through and still find the endpoint. Rows with no arguments
// take the bad value from a variable or from the settings file alone.
INSTANTIATE_TEST_SUITE_P(
    Refused, WindowBadStart,
    ::testing::Values(
        BadStart{"EndpointOption", {"--endpoint", "ftp://host/"}, {}, nullptr, "ftp://host/"},
        BadStart{"EndpointOptionBesideQtOptions",
                 {"-platform", "offscreen", "--endpoint=gopher://x"}, {}, nullptr, "gopher://x"},
        BadStart{"EndpointVariable", {}, {{"SMSDESK_ENDPOINT", "sms.example.net"}}, nullptr,
                 "SMSDESK_ENDPOINT"},
        BadStart{"OptionWithoutValue", {"--endpoint"}, {}, nullptr, "--endpoint needs a value"},
        BadStart{"MissingNamedSettingsFile", {"--config", "/nonexistent/smsdesk.conf"}, {},
                 nullptr, "/nonexistent/smsdesk.conf"},
        BadStart{"TimeoutInSettingsFile", {}, {}, "reply-timeout-ms = 0\n", "reply-timeout-ms"},
        BadStart{"MissingCaFile", {"--ca-file", "/nonexistent/ca.pem"}, {}, nullptr,
                 "/nonexistent/ca.pem"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
