// Per-call peak heap use, counted by the allocator itself: this program replaces malloc and
// its family with thin wrappers over glibc's own allocator that keep, for each thread, the
// bytes it holds now and the most it held since it last asked. libxml2, gSOAP and the C++
// runtime all allocate through malloc, so every contender is counted the same way.
#pragma once

#include <cstdint>

namespace bench {

// False when the counting wrappers are not in force (a sanitizer build brings its own
// allocator); the peaks then read 0.
bool HeapCountingWorks();

// Starts a measurement on this thread: from now, the peak is taken over what is held now.
void StartHeapPeak();

// The most heap this thread held above the start, since StartHeapPeak: blocks from malloc's
// usable sizes, so rounding is counted as the allocator really gives it.
std::int64_t HeapPeakSinceStart();

}  // namespace bench
