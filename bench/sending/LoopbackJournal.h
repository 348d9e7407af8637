// A campaign run on loopback, where nothing but the journal stands between it and the wire:
// 1,000 batches `--parallel 8 --keep-alive` with the journal on a real disk and on tmpfs,
// beside libcurl's multi interface posting the same envelopes over 8 kept connections.
#pragma once

namespace bench {

struct LoopbackOptions {
  int rounds = 3;  // each contender once a round, in a rotated order
  int batches = 1000;
};

// Prints the rounds, their medians and the goals; false when a contender failed.
bool RunLoopbackJournal(const LoopbackOptions& options);

}  // namespace bench
