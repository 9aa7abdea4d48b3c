#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (pass a filter regex as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
for b in build/release/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" ${1:+--benchmark_filter="$1"}
done
