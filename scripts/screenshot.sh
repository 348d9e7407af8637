#!/usr/bin/env bash
# Writes docs/window.png: the main window as it first shows, rendered offscreen with
# the fonts the program uses. Usage: scripts/screenshot.sh [BUILD_DIR] (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

bash scripts/setup.sh
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target smsdesk-screenshot --parallel "$(nproc)"

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build_dir/src/app/smsdesk-screenshot" docs/window.png
echo "screenshot: wrote docs/window.png"
