// smsdesk-cli: the service's operations for scripts and people, without a window.
#include <unistd.h>

#include <csignal>

#include <iostream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "StandardOutput.h"

int main(int argc, char* argv[]) {
  cli::GuardStandardDescriptors();
  // Past the file size limit a journal write then fails and says so, instead of the signal
  // ending the program between a row and its batch.
  signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::DescriptorOutput outputBuffer(STDOUT_FILENO);
  std::ostream output(&outputBuffer);
  const cli::CliStreams streams{std::cin, output, std::cerr, isatty(STDOUT_FILENO) == 1,
                                [&] { return outputBuffer.FailureReason(); }, isatty(STDERR_FILENO) == 1,
                                isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1 ? cli::Question(cli::AskYesOrNo)
                                                                                      : cli::Question()};
  return cli::RunCli(args, streams, smsdesk::ProcessEnvironment(), cli::AskOnTerminal);
}
