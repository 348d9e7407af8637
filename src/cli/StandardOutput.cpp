/*
 * Buffers output for one descriptor and keeps the errno of the first write that fails. overflow
 * and sync both drain through WriteBuffered, and once an error is stored nothing more is written,
 * so later flushes fail too.
 */
#include "StandardOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

std::string DescriptorOutput::FailureReason() const {
  return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

bool DescriptorOutput::WriteBuffered() {
  const char* next = pbase();
  while (error_ == 0 && next < pptr()) {
    const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO gives FailureReason something to tell.
      error_ = written < 0 ? errno : EIO;
      break;
    }
    next += written;
  }
  // Empties the buffer after a failure too, which drops the unwritten rest.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!WriteBuffered()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // not_eof turns an eof argument into a value that still means success.
  return traits_type::not_eof(c);
}

int DescriptorOutput::sync() { return WriteBuffered() ? 0 : -1; }

void GuardStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free number: this one.
      const int opened = ::open("/dev/null", O_RDONLY);
      if (opened >= 0 && opened != descriptor) ::close(opened);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace cli
