#!/usr/bin/env bash
# Builds and tests smsdesk without its window, as on a machine that has none of Qt's packages:
# a tree of its own (build/no-window) configured with -DSMSDESK_BUILD_WINDOW=OFF and with Qt
# made unfindable (CMAKE_DISABLE_FIND_PACKAGE_Qt6), so that any find_package(Qt6) stops the
# configure. It builds the service library, smsdesk-cli, the sandbox and their tests (not the
# benchmarks) and runs that tree's whole suite. A rerun builds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly build_dir=build/no-window
readonly jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

fail() {
  echo "no-window-check: FAILED: $*" >&2
  exit 1
}

cmake -S . -B "$build_dir" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSMSDESK_BUILD_WINDOW=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DSMSDESK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

[ ! -e "$build_dir/src/app/smsdesk" ] || fail "the window was built"
for program in src/cli/smsdesk-cli sandbox/smsdesk-sandbox; do
  [ -x "$build_dir/$program" ] || fail "$program was not built"
  if ldd "$build_dir/$program" | grep -q 'libQt6'; then fail "$program links Qt"; fi
done

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --no-tests=error
echo "no-window-check: the service library, smsdesk-cli and the sandbox build and pass their tests without Qt"
