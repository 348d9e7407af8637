// The one loopback server a client fuzz run talks to. A server per input would take a
// fresh port each time and leave it in TIME_WAIT (the server closes first), so a long
// run would use up the machine's ephemeral ports; one listening socket for the whole run
// keeps every connection on the same port.
#pragma once

#include <vector>

#include "ScriptedServer.h"

namespace fuzzing {

inline sms::testing::ScriptedServer& LoopbackServer() {
  static sms::testing::ScriptedServer server(std::vector<sms::testing::ScriptStep>{{""}});
  return server;
}

}  // namespace fuzzing
