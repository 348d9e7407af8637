// What each exit status of smsdesk-cli means, for its help and its manual page.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct ExitStatusText {
  int status;
  std::string when;
};

const std::vector<ExitStatusText>& ExitStatusTexts();

}  // namespace cli
