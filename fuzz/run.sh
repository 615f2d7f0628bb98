#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on, our
# code instrumented for coverage) and runs each for a bounded time.
#   fuzz/run.sh [SECONDS]     (default 60, for each target)
# Needs clang and libclang-rt-14-dev. Prints one summary line per target; the fuzzer's own
# output is in build-fuzz/<target>.log. Exits non-zero when a fuzzer finds a crash; the crashing
# input is left in build-fuzz/findings/.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMAGESAVER_FUZZ=ON -DIMAGESAVER_SANITIZE=ON \
  -DIMAGESAVER_BUILD_TESTS=OFF -DIMAGESAVER_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }

# The value libFuzzer printed for one of its final statistics, or "?" when it printed none.
stat() {
  local value
  value=$(sed -n "s/^stat::$1: *//p" "$2" | tail -n 1)
  echo "${value:-?}"
}

# fuzz TARGET SEED_FOLDER...: the seeds start the corpus, which grows across runs.
fuzz() {
  local target=$1
  shift
  local corpus="$build/corpus-$target" log="$build/$target.log"
  ninja -C "$build" -j2 "$target" >"$build/$target.build.log" 2>&1 ||
    { tail -n 40 "$build/$target.build.log" >&2; return 1; }
  mkdir -p "$corpus" "$build/findings"
  for seeds in "$@"; do cp -n "$seeds"/* "$corpus"/; done
  local status=0
  QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$root/fuzz/lsan-suppressions.txt" \
    "$build/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
  local verdict="no crash"
  if [ "$status" -ne 0 ]; then
    verdict="FAILED (status $status)"
    grep -m 1 -A 30 -E "ERROR: (libFuzzer|AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error" "$log" >&2 || tail -n 30 "$log" >&2
  fi
  echo "$target: $(stat number_of_executed_units "$log") runs in ${seconds}s," \
    "$(stat new_units_added "$log") new units, peak $(stat peak_rss_mb "$log") MB, $verdict;" \
    "log in $log"
  return "$status"
}

status=0
fuzz fuzz_pictures "$root/tests/data/pictures" "$root/tests/data/malformed" || status=$?
fuzz fuzz_mpeg "$root/tests/data/music" || status=$?
exit "$status"
