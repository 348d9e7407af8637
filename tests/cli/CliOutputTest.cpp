// A result that cannot be written is not a success: smsdesk-cli with its standard output
// on a full device, closed, or a pipe nobody reads, exits with 5 and says why (and, for a
// send that went out, its batch id) on standard error.
#include <string>
#include <vector>

#include "CliHarness.h"

namespace {

struct LostOutputCase {
  const char* name;
  // Runs the program ("$0" "$@") with its standard output made unwritable.
  std::vector<std::string> wrapper;
  const char* reason;
};
void PrintTo(const LostOutputCase& row, std::ostream* out) { *out << row.name; }

class CliLostOutput : public CliHarness, public ::testing::WithParamInterface<LostOutputCase> {
 protected:
  test_support::ProcessResult CliWithLostOutput(std::vector<std::string> arguments) {
    std::vector<std::string> command = GetParam().wrapper;
    command.push_back(SMSDESK_CLI_EXECUTABLE);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test_support::RunProcess({command, "", environment_});
  }
};

TEST_P(CliLostOutput, ExitsWithFiveAndTheReasonOnStandardError) {
  StartSandbox();
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"credit"}, {"credit", "--json"}, {"--help"}}) {
    const auto result = CliWithLostOutput(command);
    EXPECT_EQ(result.exitStatus, 5) << command.front() << ": " << result.errorOutput;
    EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
    EXPECT_NE(result.errorOutput.find(std::string("cannot write standard output: ") + GetParam().reason),
              std::string::npos)
        << result.errorOutput;
  }
}

TEST_P(CliLostOutput, ASendThatWentOutNamesItsBatchOnStandardError) {
  StartSandbox();
  const auto result = CliWithLostOutput({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "hi"});
  EXPECT_EQ(result.exitStatus, 5) << result.errorOutput;
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
  const std::string said = "the batch was accepted, batch id ";
  const std::size_t at = result.errorOutput.find(said);
  EXPECT_NE(at, std::string::npos) << result.errorOutput;
  // It did go out: the demo account's credit of 5000 paid for one part.
  EXPECT_EQ(CliJson({"credit"})["credit"], 4999.0);

  // A usage error keeps its own status: it says more than the lost output.
  EXPECT_EQ(CliWithLostOutput({"send", "--text", "hi"}).exitStatus, 2);
}

// A campaign's plan and its run are kept in the journal: standard error says where to look.
TEST_P(CliLostOutput, ACampaignThatWasStoredOrRunSaysWhereToLook) {
  StartSandbox();
  environment_["XDG_STATE_HOME"] = (home_ / "state").string();
  const auto list = Write("list.txt", "09121234567\n");
  const auto stored = CliWithLostOutput(
      {"campaign", "new", "spring", "--from", kDemoLine, "--to-file", list.string(), "--text", "hi"});
  EXPECT_EQ(stored.exitStatus, 5) << stored.errorOutput;
  EXPECT_TRUE(IsOneErrorLine(stored.errorOutput));
  EXPECT_NE(stored.errorOutput.find("campaign spring was stored"), std::string::npos) << stored.errorOutput;

  const auto ran = CliWithLostOutput({"campaign", "run", "spring"});
  EXPECT_EQ(ran.exitStatus, 5) << ran.errorOutput;
  EXPECT_TRUE(IsOneErrorLine(ran.errorOutput));
  EXPECT_NE(ran.errorOutput.find("campaign status spring shows what was sent"), std::string::npos)
      << ran.errorOutput;
  EXPECT_EQ(CliJson({"campaign", "status", "spring"})["sent"], 1);
}

// The pipe's reader is gone before the program starts, and SIGPIPE has its default action
// (the test process ignores it, and a child would inherit that).
const char kClosedPipe[] =
    "import os, signal, sys\n"
    "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
    "r, w = os.pipe()\n"
    "os.close(r)\n"
    "os.dup2(w, 1)\n"
    "os.execv(sys.argv[1], sys.argv[1:])\n";

INSTANTIATE_TEST_SUITE_P(
    Unwritable, CliLostOutput,
    ::testing::Values(
        LostOutputCase{"FullDevice", {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"},
                       "No space left on device"},
        LostOutputCase{"ClosedDescriptor", {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"},
                       "Bad file descriptor"},
        LostOutputCase{"PipeWithoutReader", {"/usr/bin/python3", "-c", kClosedPipe}, "Broken pipe"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
