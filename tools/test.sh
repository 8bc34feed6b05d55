#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test; then builds and runs the
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer (any report fails).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
# No process that a journey started outlives it: each carries the journey's J_MARK in its
# environment (tests/journey/journey.sh).
journeys_left_nothing() {
  local left
  # (grep also answers 2 for the processes whose environment it may not read: not a failure)
  left=$(J_MARK= grep -lzE '^J_MARK=journey\.' /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | tr '\n' ' ' || true)
  [ -z "${left// /}" ] && return 0
  echo "processes the journeys started still run:"
  ps -o pid=,args= -p "$(echo $left | tr ' ' ',')"
  return 1
}
echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
# The journeys drive real windows with real input and wait on what they see: they run after the
# other tests, a few at a time, so that a loaded machine does not starve their windows.
journey_jobs=4
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" -LE journey
echo "== journeys"
ctest --test-dir build --output-on-failure -j"$journey_jobs" -L journey
journeys_left_nothing

# The page reader's fuzz target, where clang is at hand: built, and run briefly over its seeds
# within a memory limit.
if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz (page reader)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLANDOR_FUZZ=ON \
    -DPELLANDOR_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_html_reader
  scratch=$(mktemp -d)
  build-fuzz/fuzz/fuzz_html_reader -runs=30000 -max_len=8192 -rss_limit_mb=512 -dict=fuzz/html_reader.dict \
    "$scratch" fuzz/corpus/html_reader
  rm -rf "$scratch"
else
  echo "== fuzz: clang not installed, skipped"
fi

echo "== build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLANDOR_SANITIZE=ON -DPELLANDOR_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE journey
echo "== journeys (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build-asan --output-on-failure -j"$journey_jobs" -L journey
journeys_left_nothing
