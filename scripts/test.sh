#!/usr/bin/env bash
# Builds the core library, its C++ tests and the zelmar module in build/dev,
# then runs the GoogleTest suite and the pytest suite against that module, and
# finally the GoogleTest suite again under the address and undefined-behaviour
# sanitizers (build/asan; set SKIP_SANITIZERS=1 to leave that pass out).
# Installs what a fresh machine lacks first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh

build_dir=${BUILD_DIR:-build/dev}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DKESTRONE_BUILD_TESTS=ON \
  -DKESTRONE_BUILD_PYTHON=ON \
  -DPython_EXECUTABLE="$(command -v python3)" \
  ${CMAKE_EXTRA_ARGS:-}
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
PYTHONPATH="$build_dir/python" python3 -m pytest -q tests/python

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build/asan -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DKESTRONE_BUILD_TESTS=ON \
    -DKESTRONE_SANITIZE=ON >/dev/null
  cmake --build build/asan -j "$jobs" --target kestrone_tests
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --test-dir build/asan --output-on-failure
fi
