// The floor of any exchange: one POST on a new loopback connection with nothing a client
// adds (no request building, no event loop, no timers, no HTTP parsing, no XML).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Connects to 127.0.0.1:port, writes request as it is and reads in 64 KiB blocks into one
// growing buffer until the server closes: the system calls every exchange must make, and
// no others. Returns how many bytes came; throws std::system_error.
std::size_t BarePost(std::uint16_t port, const std::string& request);

}  // namespace bench
