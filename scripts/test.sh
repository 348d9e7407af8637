#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite three ways:
# the normal build, with the check of the Debian packages and a build without the window
# and Qt (scripts/no-window-check.sh); the same suite under
# AddressSanitizer, LeakSanitizer and UBSan (preset asan); and each fuzz target for a
# bounded time in the clang build (preset fuzz, SMSDESK_FUZZ_SECONDS each, default 30).
# The soak test runs in the first two.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${SMSDESK_FUZZ_SECONDS:-30}

bash scripts/setup.sh

phase() {
  local name=$1
  shift
  local started=$SECONDS
  "$@"
  echo "test: $name took $((SECONDS - started)) s"
}

run_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@"
  cmake --build --preset "$preset" --parallel "$jobs"
  ctest --preset "$preset" --parallel "$jobs"
}

phase "the normal suite" run_preset default
# The Debian package: built, linted, installed in a throwaway root, run, removed.
phase "the package check" bash scripts/package-check.sh
phase "the build without the window and Qt" bash scripts/no-window-check.sh
phase "the suite under ASan, LSan and UBSan" run_preset asan
phase "the fuzz targets, ${fuzz_seconds} s each" run_preset fuzz -DSMSDESK_FUZZ_SECONDS="$fuzz_seconds"
echo "test: all passed in $SECONDS s"
