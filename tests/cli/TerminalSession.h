// smsdesk-cli on a pseudo-terminal of its own, as a person at a terminal runs it: what it
// wrote there, whether echo was off while it asked, and its exit status.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TerminalSessionResult {
  int exitStatus = -1;
  std::string screen;        // everything the program wrote to the terminal
  bool asked = false;        // the prompt appeared
  bool echoOffWhileAsked = false;
};

// Types keys once the text prompt has appeared (or at once when prompt is empty).
TerminalSessionResult RunOnTerminal(const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::optional<std::string>>& environment,
                                    const std::string& prompt, const std::string& keys);
