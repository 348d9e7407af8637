#include "RequestLogger.h"

#include <string>

namespace sandbox {
namespace {

// A user name comes from the client: keep it on one line and recognisable when empty.
std::string Printable(const std::string& text) {
  if (text.empty()) return "-";
  std::string printable = text;
  for (char& c : printable) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return printable;
}

}  // namespace

void RequestLogger::Write(const EndpointAnswer& answer) {
  const std::string line = ServiceDateTimeText(clock_.WallNow()) + " " + Printable(answer.operation) + " user=" +
                           Printable(answer.userName) + " result=" + Printable(answer.result) + "\n";
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

}  // namespace sandbox
