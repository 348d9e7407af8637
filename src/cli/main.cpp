// smsdesk-cli: the service's operations for scripts and people, without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "StandardOutput.h"

int main(int argc, char* argv[]) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::DescriptorOutput outputBuffer(STDOUT_FILENO);
  std::ostream output(&outputBuffer);
  const cli::CliStreams streams{std::cin, output, std::cerr, isatty(STDOUT_FILENO) == 1,
                                [&] { return outputBuffer.FailureReason(); }, isatty(STDERR_FILENO) == 1};
  return cli::RunCli(args, streams, smsdesk::ProcessEnvironment(), cli::AskOnTerminal);
}
