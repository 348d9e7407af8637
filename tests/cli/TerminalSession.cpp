/*
 * Runs a program on a new pseudo-terminal, types keys at it and collects what it writes until the
 * terminal closes or 30 seconds have passed. RunOnTerminal prepares the argument and environment
 * arrays, forks, waits for the prompt through ReadAvailable, writes the keys and then collects the
 * rest through the same function. One deadline covers both reads, so a slow prompt leaves less
 * time for what follows.
 */
#include "TerminalSession.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace {

// Returns nothing about why it stopped: the text was found, the terminal closed, the deadline
// passed or poll failed. The caller therefore searches screen or looks at the clock itself.
void ReadAvailable(int fd, std::string& screen, std::chrono::steady_clock::time_point deadline,
                   bool untilClosed, const std::string& until) {
  while (true) {
    if (!untilClosed && screen.find(until) != std::string::npos) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // EIO once the program has closed the terminal
    screen.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

TerminalSessionResult RunOnTerminal(
    const std::vector<std::string>& arguments,
    const std::map<std::string, std::optional<std::string>>& environment,
    const std::string& prompt, const std::string& keys) {
  // Everything the child needs is made before the fork: after it, only execve runs.
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // An empty optional removes an inherited variable: its name is skipped here and the loop below
    // adds no entry for it.
    if (!environment.contains(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : environment) {
    if (value) entries.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argumentCopies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit leaves the exit handlers and stdio buffers copied from
    // the parent alone.
    _exit(127);
  }
  TerminalSessionResult result;
  if (pid < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  if (!prompt.empty()) {
    ReadAvailable(master, result.screen, deadline, false, prompt);
    result.asked = result.screen.find(prompt) != std::string::npos;
    termios settings{};
    result.echoOffWhileAsked = tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) == 0;
  }
  if (write(master, keys.data(), keys.size()) < 0) {
    // The program has gone; its exit status tells why.
  }
  // The empty text is not searched for, since untilClosed is true; a search would match it at
  // once.
  ReadAvailable(master, result.screen, deadline, true, "");
  int status = 0;
  // A program still running at the deadline is killed, so that waitpid does not wait on it without
  // end. It then reports -1 below, having ended by a signal.
  if (std::chrono::steady_clock::now() >= deadline) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  close(master);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
