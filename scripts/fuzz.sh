#!/usr/bin/env bash
# Runs the fuzz targets for as long as asked, all at once, in the clang build (preset fuzz).
# usage: scripts/fuzz.sh [SECONDS_EACH] [TARGET...]
#   default: 600 s each for every target: reply_reading reply_framing (the client),
#   soap_endpoint accounts_file (the sandbox), text_list csv_list xlsx_list (the list readers)
# Inputs that find new paths collect in build-fuzz/fuzz/corpus/TARGET. An input that breaks
# a rule is written to build-fuzz/fuzz/artifacts/TARGET-crash-...; copy it into
# fuzz/corpus/TARGET/ so that every build replays it from then on. The report gives each
# target's number of inputs and its random seed (rerun one with -seed=SEED).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reply_reading reply_framing soap_endpoint accounts_file text_list csv_list xlsx_list)

bash scripts/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"

readonly out=build-fuzz/fuzz
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target" "$out/artifacts"
  "$out/fuzz_$target" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict="fuzz/dict/$target.dict" -artifact_prefix="$out/artifacts/$target-" \
    "$out/corpus/$target" "fuzz/corpus/$target" >"$out/$target.log" 2>&1 &
  pids+=($!)
  echo "fuzz: $target runs for $seconds s; its log is $out/$target.log"
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$target.log" | grep -o '[0-9]*$' || echo "?")
    seed=$(grep -o 'INFO: Seed: [0-9]*' "$out/$target.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $target held every rule over $runs inputs (seed $seed)"
  else
    echo "fuzz: $target broke a rule; see $out/$target.log and $out/artifacts/" >&2
    failed=1
  fi
done
exit "$failed"
