#!/usr/bin/env bash
# Builds the saver and starts it full screen on the bundled demo show (demo/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DIMAGESAVER_BUILD_TESTS=OFF \
  -DIMAGESAVER_BUILD_BENCH=OFF >/dev/null
ninja -C build/demo imagesaver

# A show is a folder holding the settings file and a link to the program named like it.
ln -sf "$PWD/build/demo/startup/imagesaver" demo/Demo
cd demo
exec ./Demo /s
