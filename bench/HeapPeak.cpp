#include "HeapPeak.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace bench {
bool HeapCountingWorks() { return false; }
void StartHeapPeak() {}
std::int64_t HeapPeakSinceStart() { return 0; }
}  // namespace bench

#else

namespace {

// Counted per thread, so the loopback server's thread never shows in a client's figures.
// A block freed on another thread than the one that took it is counted where it was freed.
struct ThreadHeap {
  std::int64_t held = 0;
  std::int64_t peak = 0;
  std::int64_t start = 0;
};
thread_local ThreadHeap threadHeap;

void Took(void* block) {
  if (block == nullptr) return;
  threadHeap.held += static_cast<std::int64_t>(malloc_usable_size(block));
  threadHeap.peak = std::max(threadHeap.peak, threadHeap.held);
}

void Gave(void* block) {
  if (block != nullptr) threadHeap.held -= static_cast<std::int64_t>(malloc_usable_size(block));
}

}  // namespace

// glibc's allocator under its own names; the public names below forward to them.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  Took(block);
  return block;
}

void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  Took(block);
  return block;
}

void* realloc(void* block, std::size_t size) {
  const std::int64_t before = block ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved != nullptr || size == 0) threadHeap.held -= before;
  Took(moved);
  return moved;
}

void free(void* block) {
  Gave(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  Took(block);
  return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

void* valloc(std::size_t size) { return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size); }
}

namespace bench {

bool HeapCountingWorks() {
  // Through a volatile pointer, so the compiler cannot drop the pair of calls.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  const std::int64_t before = threadHeap.held;
  void* probe = allocate(4096);
  const bool counted = threadHeap.held >= before + 4096;
  std::free(probe);
  return counted;
}

void StartHeapPeak() {
  threadHeap.start = threadHeap.held;
  threadHeap.peak = threadHeap.held;
}

std::int64_t HeapPeakSinceStart() { return threadHeap.peak - threadHeap.start; }

}  // namespace bench

#endif
