#!/usr/bin/env bash
# Writes the window's pictures in docs/, rendered offscreen with the fonts the program
# uses: window.png as it first shows and, against a sandbox started for the purpose,
# paste.png, send.png, delivery.png, failure.png, dark.png (a dark colour scheme), scale2.png,
# campaign-plan.png, campaign-report.png, campaign-sends.png and campaign-sends-dark.png (the
# campaign dialog: a plan, a report, its sends tab mid-run in a light and a dark scheme), and in
# the light and dark schemes campaign-window.png (a campaign mid-run), history.png and
# opt-out.png (each dark one ending in -dark), campaign-schedule.png and campaign-scheduled.png
# (a campaign set for later, and its sends tab), phone-book.png (the phone book),
# phone-book-import.png (its import preview), phone-book-edit.png (a contact edited), inbox.png
# (the received messages with a campaign's send and its reply) and campaign-group.png (a campaign
# planned from a group of the phone book, with a template).
# Usage: scripts/screenshot.sh [BUILD_DIR]
# (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

bash scripts/setup.sh
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target smsdesk-screenshot smsdesk-sandbox --parallel "$(nproc)"

log=$(mktemp)
# The pictures send more than the demo account's daily limit of 1000 recipients allows.
accounts=$(mktemp)
sed 's/^daily-limit 1000$/daily-limit 100000/' sandbox/demo-accounts.txt >"$accounts"
# A minute passes in a tenth of a second, so the delivery report is final at once.
"$build_dir/sandbox/smsdesk-sandbox" --listen 127.0.0.1:0 --accounts "$accounts" \
  --time-scale 600 >"$log" 2>&1 &
sandbox_pid=$!
stop_sandbox() {
  kill "$sandbox_pid" 2>/dev/null || true
  wait "$sandbox_pid" 2>/dev/null || true
  rm -f "$log" "$accounts"
}
trap stop_sandbox EXIT

endpoint=
for _ in $(seq 100); do
  endpoint=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$endpoint" ] && break
  kill -0 "$sandbox_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$endpoint" ]; then
  echo "screenshot: the sandbox did not start:" >&2
  cat "$log" >&2
  exit 1
fi

QT_QPA_PLATFORM=offscreen "$build_dir/src/app/smsdesk-screenshot" docs "$endpoint"
echo "screenshot: wrote docs/window.png, paste.png, send.png, delivery.png, failure.png, dark.png, scale2.png," \
  "campaign-plan.png, campaign-report.png, campaign-sends.png, campaign-sends-dark.png, campaign-window.png," \
  "history.png, opt-out.png and their -dark pictures, campaign-schedule.png, campaign-scheduled.png," \
  "phone-book.png, phone-book-import.png, phone-book-edit.png, inbox.png, campaign-group.png"
