// Pieces of the one-line technical detail of a failed exchange.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace sms {

// "30 s" for whole seconds, "300 ms" otherwise.
std::string DurationText(std::chrono::milliseconds duration);

// "64 MiB", "64 KiB" for whole multiples, "1000 bytes" otherwise.
std::string SizeText(std::size_t bytes);

// Outside text made fit for a one-line detail: control characters become spaces, bytes that
// are not UTF-8 become "?", and text past maxBytes is cut at a character and ends in "...".
std::string OneLine(std::string_view text, std::size_t maxBytes = 200);

}  // namespace sms
