/*
 * Makes a random secret that is stored only masked, and searches the process's own memory for
 * plain copies of it. A search lists the mappings, walks the readable ones in windows, asks the
 * kernel which pages are resident, and copies runs of those into a private buffer where the bytes
 * are compared. The masked bytes go by reference from the secret to the scan, so the secret must
 * outlive it.
 */
#include "ProcessMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test_support {
namespace {

// Letters and digits lie below 0x80, so this mask sets the top bit of each: 'A' is 0x41 and is
// kept as 0xE4. The masked form therefore holds no letter or digit.
constexpr unsigned char kMask = 0xA5;
// Windows advance by this step, which must stay a multiple of the page size because mincore takes
// only page-aligned addresses.
constexpr std::size_t kChunkBytes = 1 << 20;
// A chunk, and the few bytes past its end where a copy that starts in it ends.
constexpr std::size_t kBufferBytes = 2 * kChunkBytes;
// Larger mappings are a sanitizer's shadow memory, reserved but never holding program data.
constexpr std::uintptr_t kLargestScanned = std::uintptr_t{1} << 40;

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool readable = false;
  std::string line;
};

// A line that begins "1000-3000 r--p" gives start 0x1000, end 0x3000 (one past the last byte) and
// readable true. The list is a snapshot: mappings may come and go after it is read.
std::vector<Mapping> Mappings() {
  std::ifstream maps("/proc/self/maps");
  std::vector<Mapping> mappings;
  for (std::string line; std::getline(maps, line);) {
    Mapping mapping;
    std::istringstream fields(line);
    char dash = 0;
    std::string permissions;
    fields >> std::hex >> mapping.start >> dash >> mapping.end >> permissions;
    mapping.readable = permissions.size() == 4 && permissions[0] == 'r';
    mapping.line = line;
    // These are pages the kernel supplies, not program data. The first pattern has no closing
    // bracket, so it also matches longer names that begin the same way.
    const bool special = line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos;
    if (!special) mappings.push_back(mapping);
  }
  return mappings;
}

// One scan of this process's memory through /proc/self/mem, into a buffer of its own
// mapping, which the scan leaves out.
class MemoryScan {
 public:
  explicit MemoryScan(const std::vector<unsigned char>& masked) : masked_(masked) {
    buffer_ = static_cast<unsigned char*>(
        mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    memory_ = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (buffer_ == MAP_FAILED || memory_ < 0) throw std::runtime_error("cannot read this process's memory");
  }
  ~MemoryScan() {
    // The buffer can still hold plain copies of the secret that the scan read in, so it is wiped
    // before it is unmapped.
    sms::WipeBytes(buffer_, kBufferBytes);
    munmap(buffer_, kBufferBytes);
    close(memory_);
  }
  MemoryScan(const MemoryScan&) = delete;
  MemoryScan& operator=(const MemoryScan&) = delete;

  std::vector<std::uintptr_t> Run() {
    const auto own = reinterpret_cast<std::uintptr_t>(buffer_);
    for (const Mapping& mapping : Mappings()) {
      if (!mapping.readable || mapping.end - mapping.start > kLargestScanned) continue;
      // The buffer holds whatever was read last, so scanning it would report the scan's own
      // copies.
      if (own >= mapping.start && own < mapping.end) continue;
      ScanResidentPages(mapping.start, mapping.end);
    }
    return found_;
  }

 private:
  // Pages never touched hold zeros (or the file's own bytes): only resident ones are read.
  void ScanResidentPages(std::uintptr_t start, std::uintptr_t end) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident;
    for (std::uintptr_t window = start; window < end; window += kChunkBytes) {
      const std::uintptr_t windowEnd = std::min(end, window + kChunkBytes);
      resident.assign((windowEnd - window) / page, 0);
      // The call fails when part of the window is no longer mapped; that window is skipped and the
      // scan goes on.
      if (mincore(reinterpret_cast<void*>(window), windowEnd - window, resident.data()) != 0) continue;
      std::size_t first = 0;
      while (first < resident.size()) {
        if (!(resident[first] & 1)) {
          ++first;
          continue;
        }
        std::size_t last = first;
        while (last < resident.size() && (resident[last] & 1)) ++last;
        // A run that reaches the window's end may go on in the next: read past it a little.
        const std::uintptr_t runEnd = std::min(end, window + last * page + (last == resident.size() ? masked_.size() : 0));
        // With 4096-byte pages and flags 0 1 1 0, the run is pages 1 and 2: it starts at window +
        // 4096 and ends at window + 12288.
        Scan(window + first * page, runEnd);
        first = last;
      }
    }
  }

  void Scan(std::uintptr_t start, std::uintptr_t end) {
    const std::size_t size = std::min<std::size_t>(end - start, kBufferBytes);
    const ssize_t got = pread(memory_, buffer_, size, static_cast<off_t>(start));
    // An unreadable range is passed over, and a short read is searched only as far as it got.
    if (got <= 0) return;
    const auto length = static_cast<std::size_t>(got);
    const auto first = static_cast<unsigned char>(masked_[0] ^ kMask);
    // Only starts with room for the whole secret count: with 10 bytes read and a secret of 3,
    // memchr looks at offsets 0 to 7.
    for (std::size_t at = 0; at + masked_.size() <= length; ++at) {
      const void* candidate = std::memchr(buffer_ + at, first, length - masked_.size() + 1 - at);
      if (candidate == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const unsigned char*>(candidate) - buffer_);
      bool same = true;
      // Each buffer byte is masked for the comparison, so the secret is not put together in plain
      // form here.
      for (std::size_t i = 1; i < masked_.size() && same; ++i) same = (buffer_[at + i] ^ kMask) == masked_[i];
      if (same) found_.push_back(start + at);
    }
  }

  const std::vector<unsigned char>& masked_;
  unsigned char* buffer_ = nullptr;
  int memory_ = -1;
  std::vector<std::uintptr_t> found_;
};

}  // namespace

MaskedSecret MaskedSecret::Random(std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // The array holds 62 characters and a terminating zero, 63 bytes, so the last index to pick is
  // 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::vector<unsigned char> masked(size);
  for (unsigned char& byte : masked) byte = static_cast<unsigned char>(kAlphabet[pick(device)] ^ kMask);
  return MaskedSecret(std::move(masked));
}

sms::SecretText MaskedSecret::Unmasked() const {
  sms::SecretText text;
  // The full size is reserved first, so that appending need not move a half-built secret to a
  // larger buffer.
  text.Reserve(masked_.size());
  for (const unsigned char byte : masked_) text.Append(static_cast<char>(byte ^ kMask));
  return text;
}

std::vector<std::uintptr_t> MaskedSecret::FindInMemory() const { return MemoryScan(masked_).Run(); }

// Reads the mappings afresh, so the answer describes the moment of this call, not that of the
// scan.
std::string MappingOf(std::uintptr_t address) {
  for (const Mapping& mapping : Mappings()) {
    if (address >= mapping.start && address < mapping.end) return mapping.line;
  }
  return "(no mapping)";
}

}  // namespace test_support
