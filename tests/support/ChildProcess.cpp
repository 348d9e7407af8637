/*
 * Runs programs as child processes and talks to them through pipes. RunProcess feeds the input and
 * collects both outputs in one poll loop until the outputs close or the deadline passes, then
 * reaps the child. SandboxProcess instead reads the child's first line for its address and leaves
 * a thread collecting the rest into a log guarded by a mutex. Both start the child through Spawn
 * and reap it through ExitStatusOf.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

// Both ends stay open until CloseFd is called on them.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    // Close-on-exec keeps the original ends out of the child. Otherwise it would hold the write
    // end of its own input and never see end of file.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    read = ends[0];
    write = ends[1];
  }
};

// The -1 makes a second call do nothing, and tells the poll loop that this stream has ended.
void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // The name is the text before the first "=", so "HOME=/root" is looked up as "HOME". A changed
    // variable is dropped here even when it gets a new value below, which avoids duplicate
    // entries.
    if (!changes.contains(text.substr(0, text.find('=')))) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

// The pointers lead into the given strings, so those must outlive the result and stay unmodified.
// The closing nullptr is the end mark that posix_spawn expects.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with its standard streams on the given ends (-1: left as they are).
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int input,
            int output, int errorOutput) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 does not inherit close-on-exec, so it survives into the new program.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (errorOutput >= 0) posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<char*> envp = PointersTo(environment);
  // A session of its own: the child has no terminal to ask a password on.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, and takes argv[0] as a path
  // without searching PATH.
  const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
  }
  return pid;
}

int ExitStatusOf(pid_t pid, bool kill) {
  if (kill) {
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult RunProcess(const ProcessRun& run) {
  Pipe input, output, errorOutput;
  const pid_t pid = Spawn(run.arguments, EnvironmentWith(run.environment), input.read,
                          output.write, errorOutput.write);
  // The parent's copies of the child's ends must go: while it holds a write end, reading the
  // outputs would never reach end of file.
  CloseFd(input.read);
  CloseFd(output.write);
  CloseFd(errorOutput.write);
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading its input must not end the test

  ProcessResult result;
  std::size_t written = 0;
  // With nothing to send, the child sees end of file on its input at once.
  if (run.input.empty()) CloseFd(input.write);
  const auto deadline = std::chrono::steady_clock::now() + run.deadline;
  bool timedOut = false;
  while (output.read >= 0 || errorOutput.read >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // poll skips negative descriptors and reports no events for them, so closed streams can stay
    // in the array.
    pollfd fds[3] = {{output.read, POLLIN, 0}, {errorOutput.read, POLLIN, 0},
                     {input.write, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up is reported even though only POLLIN was asked for; the read below then returns 0
      // and closes the stream.
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.output : result.errorOutput).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        CloseFd(i == 0 ? output.read : errorOutput.read);
      }
    }
    if (fds[2].revents != 0) {
      const ssize_t put = write(input.write, run.input.data() + written, run.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == run.input.size()) CloseFd(input.write);
    }
  }
  CloseFd(input.write);
  CloseFd(output.read);
  CloseFd(errorOutput.read);
  // After a timeout the child is killed first, since waiting for it could otherwise go on without
  // end.
  result.exitStatus = ExitStatusOf(pid, timedOut);
  if (timedOut) {
    result.errorOutput += "\n[killed: still running at the test's deadline]\n";
  }
  return result;
}

SandboxProcess::SandboxProcess(const std::string& executable,
                               const std::vector<std::string>& arguments) {
  // Port 0 lets the system choose a free port, which is why the address has to be read back from
  // the output.
  std::vector<std::string> argv{executable, "--listen", "127.0.0.1:0"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Pipe output;
  // Standard output and error share one pipe, so the log holds both in the order written.
  pid_ = Spawn(argv, EnvironmentWith({}), -1, output.write, output.write);
  CloseFd(output.write);
  outputFd_ = output.read;

  // The first line it prints names the address; ten seconds to get there.
  constexpr std::string_view kListening = "listening on ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string firstLine;
  while (firstLine.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{outputFd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      break;
    }
    char c;
    // One byte at a time, so nothing after the newline is taken from the pipe before the drain
    // thread starts.
    if (read(outputFd_, &c, 1) != 1) break;
    firstLine += c;
  }
  // No lock is needed yet, because the drain thread does not exist.
  log_ = firstLine;
  const auto at = firstLine.find(kListening);
  // A line cut short by the timeout or by the child's exit may hold only part of the address, so
  // the newline is required too.
  if (at == std::string::npos || firstLine.back() != '\n') {
    ExitStatusOf(pid_, true);
    CloseFd(outputFd_);
    throw std::runtime_error("the sandbox did not start: " + firstLine);
  }
  endpointUrl_ = firstLine.substr(at + kListening.size());
  endpointUrl_.pop_back();

  // Keeps reading, so that a full pipe never stalls the sandbox.
  drain_ = std::thread([this] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(outputFd_, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) {
        // Only the append is locked, not the blocking read, so Log() need not wait for the sandbox
        // to write.
        const std::lock_guard lock(logMutex_);
        log_.append(buffer, static_cast<std::size_t>(got));
      }
    }
  });
}

SandboxProcess::~SandboxProcess() {
  ::kill(pid_, SIGTERM);
  // The order matters: once the child is gone its write end closes, the drain thread's read
  // returns 0 and the join can finish. The descriptor is closed last, when no thread reads from
  // it.
  ExitStatusOf(pid_, false);
  drain_.join();
  CloseFd(outputFd_);
}

std::string SandboxProcess::Log() const {
  const std::lock_guard lock(logMutex_);
  return log_;
}

}  // namespace test_support
