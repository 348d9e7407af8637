// login and logout, declared and run in Login.cpp.
#pragma once

#include "Commands.h"
#include "commands/CommandDeclaration.h"

namespace cli {

CommandDeclaration LoginCommand();
CommandDeclaration LogoutCommand();
int RunLogin(const CommandRun& run);
int RunLogout(const CommandRun& run);

}  // namespace cli
