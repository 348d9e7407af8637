// Real programs run as child processes, for the tests of the command lines: one run with
// its input, output, error output and exit status, or a sandbox kept running on a free port.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct ProcessRun {
  std::vector<std::string> arguments;  // the program first
  std::string input;                   // standard input, closed after it
  // Variables set (a value) or removed (no value) in this process's environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::chrono::milliseconds deadline{std::chrono::seconds(60)};  // then SIGKILL
};

struct ProcessResult {
  int exitStatus = -1;  // -1: killed by a signal or by the deadline
  std::string output;
  std::string errorOutput;
};

ProcessResult RunProcess(const ProcessRun& run);

// smsdesk-sandbox listening on 127.0.0.1 at a port of its choosing; stopped on destruction.
class SandboxProcess {
 public:
  SandboxProcess(const std::string& executable, const std::vector<std::string>& arguments);
  ~SandboxProcess();
  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  // The address it printed, e.g. http://127.0.0.1:40123/SendService.svc.
  const std::string& EndpointUrl() const { return endpointUrl_; }
  // Everything it wrote so far (one line per request).
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int outputFd_ = -1;
  std::string endpointUrl_;
  mutable std::mutex logMutex_;
  std::string log_;
  std::thread drain_;
};

}  // namespace test_support
