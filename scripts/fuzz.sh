#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/fuzz_<target>.cpp) with clang's libFuzzer, AddressSanitizer
# and UBSan into build-fuzz, and runs each for the given seconds (default 600), two at a time,
# from its seeds in tests/fuzz/corpus/<target>/. Inputs that reach new code are kept in
# build-fuzz/corpus/<target>/; an input that crashes, trips a sanitizer or breaks a target's rule
# is saved in build-fuzz/findings/<target>/ and fails the script: fix it, then copy the input into
# the target's seeds so the test suite replays it. Prints, per target, executions per second and
# coverage (edges and features reached).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
scripts/install.sh

targets=()
for source in tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVANO_FUZZ=ON -DZELVANO_BUILD_TESTS=OFF -DZELVANO_LOCAL_SERVICE_TESTS=OFF \
  -DZELVANO_BUILD_BENCH=OFF $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
run_target() {
  local target="$1" seconds="$2" name="${1#fuzz_}"
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$name/" \
    "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" >"build-fuzz/$name.log" 2>&1
}
export -f run_target
status=0
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_target {} '"$seconds" || status=1

printf '%-16s %10s %12s %8s %8s %9s\n' target runs "runs/s" edges features findings
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  log="build-fuzz/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  findings=$(find "build-fuzz/findings/$name" -type f | wc -l)
  printf '%-16s %10s %12s %8s %8s %9s\n' "$name" "${runs:-?}" "${speed:-?}" "${edges:-?}" \
    "${features:-?}" "$findings"
  if [ "$findings" -gt 0 ]; then status=1; fi
done
if [ "$status" -ne 0 ]; then
  echo "fuzz: findings or failed runs above (logs: build-fuzz/<target>.log)"
fi
exit "$status"
