#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the tests twice: once as built for use, once
# under AddressSanitizer and UndefinedBehaviorSanitizer. Before them, the transition driver's
# threads run under ThreadSanitizer and the picture readers are fuzzed for a minute; the whole
# suite comes last so that its summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
jobs=$(nproc)

run_suite() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja -DIMAGESAVER_WERROR=ON -DIMAGESAVER_BUILD_BENCH=ON "$@" >/dev/null
  ninja -C "$folder" -j "$jobs"
  ctest --test-dir "$folder" -j "$jobs" --output-on-failure --timeout 300
}

echo "== The transition driver's threads under ThreadSanitizer"
cmake -S . -B build/ci-tsan -G Ninja -DIMAGESAVER_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMAGESAVER_TSAN=ON -DIMAGESAVER_BUILD_BENCH=OFF >/dev/null
ninja -C build/ci-tsan -j "$jobs" show_main_thread_test show_transition_driver_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/ci-tsan -j "$jobs" --output-on-failure --timeout 300 \
  -R '^(MainThreadQueue|Stepping)'
echo "== Fuzzing the picture readers"
bash fuzz/run.sh 60
echo "== Build and tests"
run_suite build/ci-release -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== Build and tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DIMAGESAVER_SANITIZE=ON -DIMAGESAVER_BUILD_BENCH=OFF
