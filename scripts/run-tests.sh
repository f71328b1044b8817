#!/usr/bin/env bash
# Runs the whole test suite: the Release build's unit and plug-in host tests; the unit tests
# again in a build with AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer;
# and the processors' unit tests in a build with ThreadSanitizer. Prints how long each stage
# took at the end. VQK_JOBS sets the parallel jobs of builds and tests (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQK_BUILD_DIR:-$root/build}"
asan="${VQK_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${VQK_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${VQK_JOBS:-$(nproc)}"
suppressions="$root/tests/sanitizers"

timings=()
report_timings() {
    [ "${#timings[@]}" -gt 0 ] && printf '\nStage timings:\n' && printf '  %s\n' "${timings[@]}"
    return 0
}
trap report_timings EXIT

stage() {
    local name="$1" start="$SECONDS"
    shift
    "$@"
    timings+=("$(printf '%-34s %5d s' "$name" "$((SECONDS - start))")")
}

release_build() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" --parallel "$jobs"
}

# Hosted editors open windows, which need an X display.
release_tests() {
    xvfb-run -a ctest --test-dir "$build" --no-tests=error --output-on-failure --parallel "$jobs"
}

# A build of the unit tests alone (no bundles, no benchmarks) with the sanitizer option given.
sanitizer_build() {
    local dir="$1" option="$2"
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-D$option=ON" \
          -DVQK_BUILD_PLUGINS=OFF -DVQK_BUILD_BENCHMARKS=OFF
    cmake --build "$dir" --parallel "$jobs"
}

# The editors' keyboard tests put windows on the desktop, so these need a display too.
asan_tests() {
    ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        xvfb-run -a ctest --test-dir "$asan" --no-tests=error --output-on-failure --parallel "$jobs"
}

# This compiler's ThreadSanitizer cannot place its shadow memory when the kernel randomises
# mappings with more than 28 bits; the tests then run with that randomisation off.
tsan_tests() {
    local run=()

    if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
        run=(setarch "$(uname -m)" -R)
    fi

    TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
        "${run[@]}" ctest --test-dir "$tsan" --no-tests=error --output-on-failure --parallel "$jobs"
}

stage "Release build"                 release_build
stage "Release tests"                 release_tests
stage "AddressSanitizer build"        sanitizer_build "$asan" VQK_SANITIZERS
stage "AddressSanitizer tests"        asan_tests
stage "ThreadSanitizer build"         sanitizer_build "$tsan" VQK_THREAD_SANITIZER
stage "ThreadSanitizer tests"         tsan_tests
