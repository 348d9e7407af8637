// The window program's own command line, read before Qt starts so that --help and
// --version need no display. Arguments it does not know are Qt's (-platform, -style...).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "RunSettings.h"

struct WindowCommandLine {
  smsdesk::SettingsOptions settings;
  bool help = false;
  bool version = false;
  std::vector<std::string> qtArguments;  // in their order, without the program name
};

// Throws smsdesk::SettingsError for a settings option without its value.
WindowCommandLine ReadWindowCommandLine(std::span<const std::string> args);

std::string WindowHelp(const smsdesk::Environment& environment);
