// A CSV list, one fuzz input per file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ListFileFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::CheckListReader([&] { return smsdesk::sending::ReadCsvList(bytes, "list.csv"); }, "list.csv");
  return 0;
}
