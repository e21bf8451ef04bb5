#!/usr/bin/env bash
# Runs the libFuzzer targets (fuzz/fuzz_*.cpp) for a given time each, all at once, starting from the
# seed corpora in fuzz/corpus/<name>. Builds the fuzz preset first (clang). A crash, a sanitizer
# report, a hang (one input over 10 s) or running out of memory fails the run.
#   scripts/fuzz.sh [SECONDS] [NAME...]     e.g. scripts/fuzz.sh 300 save levels
#   FUZZ_JOBS=8 scripts/fuzz.sh 20 save     builds with at most 8 jobs
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do n="$(basename "$f" .cpp)"; names+=("${n#fuzz_}"); done
fi
# Only the targets asked for; FUZZ_JOBS caps the build's parallelism on a shared machine.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}" --target "${names[@]/#/fuzz_}"

bin="$PWD/build/fuzz/fuzz"
out=build/fuzz/runs
mkdir -p "$out"
pids=()
for n in "${names[@]}"; do
  # New inputs go to a corpus under build/, so the seeds in the tree stay as reviewed.
  work="$out/corpus-$n"
  mkdir -p "$work"
  seeds="$PWD/fuzz/corpus/$n"
  [ -d "$seeds" ] || seeds=""
  # Inputs up to 256 KB: the deep-nesting seeds (100 000 levels) must fit.
  (cd "$out" && exec "$bin/fuzz_$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 "corpus-$n" ${seeds:+"$seeds"}) >"$out/$n.log" 2>&1 &
  pids+=("$!")
done

failed=0
for i in "${!names[@]}"; do
  n="${names[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz $n: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$n.log" | grep -o '[0-9]*$') runs)"
  else
    failed=1
    echo "fuzz $n: FAILED (log: $out/$n.log; the input is in $out/crash-*, timeout-* or oom-*)"
    tail -n 40 "$out/$n.log"
  fi
done
exit "$failed"
