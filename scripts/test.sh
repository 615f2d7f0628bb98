#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the tests twice: once as built for use, once
# under AddressSanitizer and UndefinedBehaviorSanitizer; between the two, the Debian package is
# made from the first build and the saver run from it. Before them, a check that the core includes
# no toolkit header, then the transition driver's threads run under ThreadSanitizer, the picture
# readers and the MP3 decoder are fuzzed for a minute each, and the Windows programs are built and
# tested under Wine; the whole suite comes last so that its summary closes the output.
# Each step prints a line or two; the full output of every build and test run is in a log file
# in its build folder, and a failing step prints the part that tells why.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
jobs=$(nproc)

# configure FOLDER CMAKE_ARGS...
configure() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cmake -S . -B "$folder" -G Ninja -DIMAGESAVER_WERROR=ON "$@" >"$folder/configure.log" 2>&1 ||
    { cat "$folder/configure.log" >&2; return 1; }
}

# build FOLDER [TARGET...]: on failure shows the compiler's complaints.
build() {
  local folder=$1
  shift
  if ! ninja -C "$folder" -j "$jobs" "$@" >"$folder/build.log" 2>&1; then
    grep -E -A 12 "error|FAILED" "$folder/build.log" | head -n 80 >&2
    echo "build failed; the whole output is in $folder/build.log" >&2
    return 1
  fi
}

# run_tests FOLDER CTEST_ARGS...: one summary line; on failure the failed tests' own output.
run_tests() {
  local folder=$1
  shift
  local log="$folder/ctest.log"
  if ctest --test-dir "$folder" -j "$jobs" --timeout 300 --output-on-failure "$@" >"$log" 2>&1; then
    echo "   $(grep -E 'tests passed' "$log")  ($(grep -E 'Total Test time' "$log" | sed 's/.*= *//'); log in $log)"
    return 0
  fi
  # Each failed test's result line, then what it printed, up to the next test's line.
  awk '/\*\*\*(Failed|Timeout|Exception)|Subprocess aborted|Not Run/ { shown = 1; print; next }
       shown && /^ *([0-9]+\/[0-9]+ Test +#|Start +[0-9]+:)/ { shown = 0 }
       shown' "$log" | head -n 300 >&2
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  echo "tests failed; the whole output is in $log" >&2
  return 1
}

run_suite() {
  local folder=$1
  shift
  configure "$folder" -DIMAGESAVER_BUILD_BENCH=ON "$@"
  build "$folder"
  run_tests "$folder"
}

echo "== The core includes no toolkit header"
bash scripts/check-core-headers.sh
echo "== The transition driver's threads under ThreadSanitizer"
configure build/ci-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIMAGESAVER_TSAN=ON -DIMAGESAVER_BUILD_BENCH=OFF
build build/ci-tsan platform_main_thread_test show_transition_driver_test
TSAN_OPTIONS=halt_on_error=1 run_tests build/ci-tsan -R '^(MainThreadQueue|Stepping)'
echo "== Fuzzing the picture readers and the MP3 decoder"
bash fuzz/run.sh 60
echo "== The Windows build, tested under Wine"
# Debian ships the mingw-w64 compilers and Wine for amd64; elsewhere the step says so and passes.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  bash scripts/windows.sh
else
  echo "   skipped: the Windows build is made on amd64 Debian only"
fi
echo "== Build and tests"
run_suite build/ci-release -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== The Debian package, unpacked and run"
bash scripts/package-test.sh build/ci-release
echo "== Build and tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DIMAGESAVER_SANITIZE=ON -DIMAGESAVER_BUILD_BENCH=OFF
