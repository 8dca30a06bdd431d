#!/usr/bin/env bash
# Builds the core tests under AddressSanitizer + UndefinedBehaviorSanitizer and runs them all,
# then builds them under ThreadSanitizer and runs the tests that start threads.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNELL_SANITIZE=address,undefined
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --timeout 900 -j2
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNELL_SANITIZE=thread
cmake --build build-tsan
# The simulated drive's accuracy tests judge a cut to the write, and the instrumented writer
# still moves it now and then (in one run of nine a 256 MiB cache read as 240); they run in the
# plain and the AddressSanitizer runs, and what this run looks for is races.
# ThreadSanitizer holds a signal back while its thread is blocked in a write, so analyze's
# interrupt while its output waits on a full pipe never arrives there; that test of signals runs
# in the other two runs.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --timeout 900 -j2 \
  -L "engine|report|cli|forms" -E "^CliOnSimulatedDrive\.|^CliBinary\.AnInterruptEndsAnalyzeWhileItsOutputWaits$"
