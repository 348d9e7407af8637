// smsdesk-cli: the service's operations for scripts and people, without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "RunCli.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const cli::CliStreams streams{std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1};
  const int status =
      cli::RunCli(args, streams, smsdesk::ProcessEnvironment(), cli::AskOnTerminal);
  std::cout.flush();
  return status;
}
