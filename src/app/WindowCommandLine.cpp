/*
 * Splits the window program's arguments into settings options, the help and version flags, and a
 * remainder that keeps its order for Qt, and builds the text shown for the help flag.
 */
#include "WindowCommandLine.h"

#include "ProgramVersion.h"
#include "SettingsOptions.h"

WindowCommandLine ReadWindowCommandLine(std::span<const std::string> args) {
  WindowCommandLine commandLine;
  for (std::size_t index = 0; index < args.size();) {
    // A settings option may span several arguments, so the step is the count TakeSettingsOption
    // returns; zero leaves the argument to the tests below.
    if (const std::size_t used = smsdesk::TakeSettingsOption(args, index, commandLine.settings)) {
      index += used;
      continue;
    }
    if (args[index] == "--help" || args[index] == "-h") {
      commandLine.help = true;
    } else if (args[index] == "--version") {
      commandLine.version = true;
    } else {
      commandLine.qtArguments.push_back(args[index]);
    }
    ++index;
  }
  return commandLine;
}

std::string WindowHelp(const smsdesk::Environment& environment) {
  return "Usage: smsdesk [OPTION]... [QT OPTION]...\n"
         "The desktop client of the SMS web service: one window, one button per operation.\n"
         "\n"
         "  --help, -h         print this help and exit\n"
         "  --version          print the version and exit\n"
         "\n" +
         smsdesk::SettingsHelp(environment) +
         "\n"
         "Qt's own options (-platform NAME, -style NAME, -reverse...) are passed on to Qt.\n"
         "A bad setting stops the program with exit status 2 before the window opens.\n";
}
