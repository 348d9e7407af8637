// A sum over all nineteen fields of every listed message: each contender reads every field
// into it, and two readings of the same reply must agree on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

struct ListingDigest {
  std::size_t messages = 0;
  std::int64_t numbers = 0;   // the six integers and the three flags
  double tariffs = 0;
  std::size_t textBytes = 0;  // the five texts; a nil text counts as empty
  std::int64_t codes = 0;     // type, language, status and time: each client has its own encoding

  bool SameReadingAs(const ListingDigest& other) const {
    return messages == other.messages && numbers == other.numbers && tariffs == other.tariffs &&
           textBytes == other.textBytes;
  }
};

}  // namespace bench
