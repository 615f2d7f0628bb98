#!/usr/bin/env bash
# Builds the picture fuzzer with clang (AddressSanitizer and UndefinedBehaviorSanitizer on, our
# code instrumented for coverage) and runs it for a bounded time.
#   fuzz/run.sh [SECONDS]     (default 60)
# Needs clang and libclang-rt-14-dev. Exits non-zero when the fuzzer finds a crash; the
# crashing input is left in build-fuzz/findings/.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMAGESAVER_FUZZ=ON -DIMAGESAVER_SANITIZE=ON \
  -DIMAGESAVER_BUILD_TESTS=OFF -DIMAGESAVER_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
ninja -C "$build" -j2 fuzz_pictures

# The seeds are the test pictures, good and malformed; the corpus grows across runs.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/findings"
cp -n "$root"/tests/data/pictures/* "$root"/tests/data/malformed/* "$corpus"/

export QT_QPA_PLATFORM=offscreen
"$build/fuzz/fuzz_pictures" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
