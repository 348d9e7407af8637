/*
 * Starts the sandbox executable as a child process with its standard output and error on pipes,
 * and lets a test wait for text, send signals and collect the exit status. Nothing reads in the
 * background: the waiting calls drive ReadSome, which gathers both streams into output_ and
 * error_. Draining both together keeps the child from blocking on a full pipe while the test waits
 * for the other stream.
 */
#include "SandboxProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "SoapEndpoint.h"

namespace sandbox::testing {

SandboxProcess::SandboxProcess(const std::vector<std::string>& arguments, std::optional<unsigned> maxOpenFiles) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = {SANDBOX_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The pointers refer into the strings of argv, so they are taken once argv has stopped growing.
  // They are built before the fork because allocating memory in the child is not
  // async-signal-safe. execv needs the closing null pointer.
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {  // only async-signal-safe calls until exec
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Set in the child, so the test's own limit stays as it is; the limit carries over through
    // exec.
    if (maxOpenFiles) {
      const rlimit limit{*maxOpenFiles, *maxOpenFiles};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent keeps only the read ends. With its own write ends still open, the pipes would never
  // report their end.
  outFd_ = out[0];
  errFd_ = err[0];
}

SandboxProcess::~SandboxProcess() {
  // Without a recorded exit the child has not been reaped, so it is killed and waited for. After a
  // recorded exit the pid may belong to another process and must not be signalled.
  if (!exit_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

// Returns false only when both pipes had already ended. A timeout also returns true, so callers
// must watch their own deadline.
bool SandboxProcess::ReadSome(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return true;
  int* descriptors[2] = {&outFd_, &errFd_};
  std::string* texts[2] = {&output_, &error_};
  for (int i = 0; i < 2; ++i) {
    // A hang-up sets revents as well; read then returns 0 and the descriptor is closed and set to
    // -1, which poll ignores.
    if (*descriptors[i] < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(*descriptors[i], buffer, sizeof buffer);
    if (n > 0) {
      texts[i]->append(buffer, static_cast<std::size_t>(n));
    } else {
      ::close(*descriptors[i]);
      *descriptors[i] = -1;
    }
  }
  return true;
}

// in refers to output_ or error_ itself, so it grows as ReadSome runs. The search covers
// everything read so far, and text that came earlier is found at once.
bool SandboxProcess::WaitFor(const std::string& text, const std::string& in, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (in.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(left)) return false;
  }
  return true;
}

bool SandboxProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor(text, output_, timeout);
}

bool SandboxProcess::WaitForError(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor(text, error_, timeout);
}

std::string SandboxProcess::ListeningUrl() {
  // Waiting for the path and its line feed makes sure the whole address has arrived before the
  // regex runs.
  if (!WaitForOutput(std::string(kEndpointPath) + "\n")) return "";
  std::smatch match;
  static const std::regex listening("listening on (https?://[^\n]+)\n");
  return std::regex_search(output_, match, listening) ? match[1].str() : "";
}

std::uint16_t SandboxProcess::ListeningPort() {
  const std::string url = ListeningUrl();
  std::smatch match;
  static const std::regex port(":([0-9]+)/");
  return std::regex_search(url, match, port) ? static_cast<std::uint16_t>(std::stoi(match[1].str())) : 0;
}

void SandboxProcess::Signal(int signal) { ::kill(pid_, signal); }

SandboxProcess::Exit SandboxProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (exit_) return *exit_;
  // The pipes reach their end when the program exits; only then is waiting for it sure to be short.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A timeout records nothing, so the call can be repeated and the destructor still kills the
    // child.
    if (left.count() <= 0) return {};
    if (!ReadSome(left)) break;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // A child ended by a signal has no exit code and is recorded as false and -1.
  exit_ = Exit{WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  return *exit_;
}

}  // namespace sandbox::testing
