#!/usr/bin/env bash
# Builds the suite into build/ (or $1; further arguments go to cmake) and runs it whole
# QUILLET_LOAD_RUNS times (3 by default) while busy loops keep every core occupied, as on a shared
# CI machine that is building something else: a test of timing must pass there too.
# QUILLET_LOAD_PER_CORE=N runs N busy loops per core (1 by default). Prints each run's time and
# fails if any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
runs=${QUILLET_LOAD_RUNS:-3}
per_core=${QUILLET_LOAD_PER_CORE:-1}

scripts/build.sh "$dir" "$@"

loops=()
stop_loops() {
  if [ ${#loops[@]} -gt 0 ]; then
    kill "${loops[@]}" 2>/dev/null || true
    wait "${loops[@]}" 2>/dev/null || true
  fi
  loops=()
}
# The loops run in the background, where an interrupt does not reach them: every way out of
# the script stops them.
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < $(nproc) * per_core; ++i)); do
  while :; do :; done &
  loops+=($!)
done
echo "${#loops[@]} busy loops beside ctest -j $jobs"

failed=0
summary=()
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s%N)
  if ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
    result=passed
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  ms=$((($(date +%s%N) - start) / 1000000))
  summary+=("$(printf 'Run %d of %d under load: %s in %d.%03d s' "$run" "$runs" "$result" $((ms / 1000)) $((ms % 1000)))")
  echo "${summary[-1]}"
done
printf '%s\n' "${summary[@]}"
if [ "$failed" -gt 0 ]; then
  echo "$failed of $runs runs under load failed"
  exit 1
fi
echo "All $runs runs under load passed"
