#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (pass a filter regex as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
# Each program opens with the benchmark library's own banner. "Library was built as DEBUG" there speaks of how the
# distribution built that library (Debian's libbenchmark-dev), not of this project's code, which is built in release
# mode above; the timings measured are those of the project's release build.
echo "note: a \"Library was built as DEBUG\" banner below is about Debian's benchmark library, not this project's code (built in release mode)"
for b in build/release/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" ${1:+--benchmark_filter="$1"}
done
