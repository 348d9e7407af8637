// Plain sockets on 127.0.0.1, for the test relays that stand between a client and a server.
#pragma once

#include <cstdint>

namespace test_support {

// A listening socket on an ephemeral port, which `port` is set to; throws std::runtime_error
// when there is none to be had.
int ListenOnLoopback(std::uint16_t& port);

// A socket connected to the port, or -1.
int ConnectToLoopback(std::uint16_t port);

}  // namespace test_support
