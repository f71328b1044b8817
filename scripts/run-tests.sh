#!/usr/bin/env bash
# Runs the whole test suite: the Release build's unit and plug-in host tests, then the unit
# tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQK_BUILD_DIR:-$root/build}"
asan="${VQK_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"
# Hosted editors open windows, which need an X display.
xvfb-run -a ctest --test-dir "$build" --no-tests=error --output-on-failure --parallel "$jobs"

cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQK_SANITIZERS=ON \
      -DVQK_BUILD_PLUGINS=OFF -DVQK_BUILD_BENCHMARKS=OFF
cmake --build "$asan" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" --no-tests=error --output-on-failure --parallel "$jobs"
