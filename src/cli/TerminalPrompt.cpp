/*
 * Asks questions on the controlling terminal and reads the answer byte by byte, so redirected
 * standard streams do not matter. AskOnTerminal silences the terminal and edits the line itself,
 * while AskYesOrNo leaves echo and editing to the terminal. In AskOnTerminal the file must be
 * declared before the quiet mode: destruction runs in reverse, so the settings are restored while
 * the descriptor is still open.
 */
#include "TerminalPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "CliArguments.h"

namespace cli {

namespace {

// The terminal without echo and without signal keys, put back as it was on every path.
// The keys are read here instead, so that Ctrl+C can never leave the echo off.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    // Without ICANON each byte arrives at once and unedited, so the reading loop has to handle
    // backspace, Ctrl+U and Ctrl+D.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    // TCSAFLUSH discards input not yet read, so keys pressed before the question do not become
    // part of the password.
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~QuietTerminal() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

  bool Active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

class TerminalFile {
 public:
  TerminalFile() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~TerminalFile() {
    if (fd_ >= 0) close(fd_);
  }
  TerminalFile(const TerminalFile&) = delete;
  TerminalFile& operator=(const TerminalFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Continues after a short write and gives up silently on an error, so callers do not learn that a
// question was not shown.
void Write(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    written += static_cast<std::size_t>(put);
  }
}

// Removes the last UTF-8 character.
void EraseLastCharacter(sms::SecretText& line) {
  // Continuation bytes have the form 10xxxxxx. For C3 A9 the loop drops A9, and the PopBack after
  // it drops the lead byte C3.
  while (!line.Empty() && (static_cast<unsigned char>(line.Text().back()) & 0xC0) == 0x80) {
    line.PopBack();
  }
  line.PopBack();
}

}  // namespace

std::optional<sms::SecretText> AskOnTerminal(const std::string& question) {
  const TerminalFile terminal;
  if (terminal.Fd() < 0) return std::nullopt;
  const QuietTerminal quiet(terminal.Fd());
  if (!quiet.Active()) return std::nullopt;

  Write(terminal.Fd(), question);
  sms::SecretText line;
  for (;;) {
    char key = 0;
    const ssize_t got = read(terminal.Fd(), &key, 1);
    if (got < 0 && errno == EINTR) continue;
    // Ctrl+D cancels only an empty line; after typed characters it is ignored further down.
    const bool cancelled = got <= 0 || key == '\x03' || (key == '\x04' && line.Empty());
    if (cancelled) {
      // Echo is off, so the user's own Enter moved no cursor and the newline has to be written
      // here.
      Write(terminal.Fd(), "\n");
      throw UsageError("no password typed");
    }
    if (key == '\n' || key == '\r') break;
    if (key == '\x7f' || key == '\b') {
      EraseLastCharacter(line);
    } else if (key == '\x15') {  // Ctrl+U
      line = sms::SecretText();
    } else if (key != '\x04') {
      line.Append(key);
    }
  }
  Write(terminal.Fd(), "\n");
  return line;
}

std::optional<bool> AskYesOrNo(const std::string& question) {
  const TerminalFile terminal;
  if (terminal.Fd() < 0) return std::nullopt;
  Write(terminal.Fd(), question + " [y/N] ");
  std::string answer;
  for (;;) {
    char key = 0;
    const ssize_t got = read(terminal.Fd(), &key, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || key == '\n' || key == '\r') break;
    answer += key;
  }
  // Only these four spellings are a yes; "YES" or "y " with a space counts as no.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

}  // namespace cli
