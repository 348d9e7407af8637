#include "JournalFileCheck.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace smsdesk::sending {

namespace {

namespace fs = std::filesystem;

// The file header's layout (sqlite.org/fileformat.html, "The Database Header").
constexpr std::size_t kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";
constexpr std::size_t kPageSizeAt = 16;
constexpr std::size_t kChangeCounterAt = 24;
constexpr std::size_t kPageCountAt = 28;
constexpr std::size_t kValidForAt = 92;

std::uint32_t BigEndian(const std::array<unsigned char, kHeaderBytes>& header, std::size_t at, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value = (value << 8) | header[at + i];
  return value;
}

}  // namespace

std::optional<std::string> CutShortReason(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error || size < kHeaderBytes) return std::nullopt;
  const std::uintmax_t logSize = fs::file_size(fs::path(file.string() + "-wal"), error);
  if (!error && logSize > 0) return std::nullopt;

  std::array<unsigned char, kHeaderBytes> header{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;  // SQLite says what it is
  // The page count counts only when written by a version that keeps it, which the matching
  // counters tell.
  if (BigEndian(header, kChangeCounterAt, 4) != BigEndian(header, kValidForAt, 4)) return std::nullopt;
  const std::uint32_t pageSizeField = BigEndian(header, kPageSizeAt, 2);
  const std::uintmax_t pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
  const std::uintmax_t expected = pageSize * BigEndian(header, kPageCountAt, 4);
  if (size >= expected) return std::nullopt;
  return "it is damaged: it is cut short, " + std::to_string(size) + " bytes of the " + std::to_string(expected) +
         " its header gives; it is left as it is";
}

}  // namespace smsdesk::sending
