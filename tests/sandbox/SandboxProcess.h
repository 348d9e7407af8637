// The real smsdesk-sandbox program run as a child process, its output read through pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox::testing {

class SandboxProcess {
 public:
  struct Exit {
    bool exited = false;  // false: ended by a signal, or still running when the wait ran out
    int status = -1;      // the exit status when exited
  };

  // Starts the program with these arguments. maxOpenFiles, when given, is the child's
  // RLIMIT_NOFILE, so that it runs out of file descriptors early.
  explicit SandboxProcess(const std::vector<std::string>& arguments,
                          std::optional<unsigned> maxOpenFiles = std::nullopt);
  ~SandboxProcess();  // kills the child if it still runs
  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  // Waits until standard output (or error) holds text; false when the program ended or time ran out first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool WaitForError(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The address from the "listening on" line, once it is there; empty if it never came.
  std::string ListeningUrl();
  std::uint16_t ListeningPort();

  void Signal(int signal);
  // Reads both pipes to their end, then reaps the child.
  Exit WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  const std::string& Output() const { return output_; }
  const std::string& Error() const { return error_; }

 private:
  // Reads whatever the pipes hold within the timeout; false when both are at their end.
  bool ReadSome(std::chrono::milliseconds timeout);
  bool WaitFor(const std::string& text, const std::string& in, std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string output_;
  std::string error_;
  std::optional<Exit> exit_;
};

}  // namespace sandbox::testing
