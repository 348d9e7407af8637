// The replies the benchmarks serve, shaped as the service writes them.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A GetMessages reply of count messages, each with its own values (about 620 bytes each),
// as the HTTP reply the loopback server sends.
std::string MessagesReply(std::size_t count);

// A GetCredit reply, as the HTTP reply the loopback server sends.
std::string CreditReply();

}  // namespace bench
