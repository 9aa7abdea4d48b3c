#!/usr/bin/env bash
# Builds the project and runs the host program on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
zelto=build/release/bin/zelto
"$zelto" --version
"$zelto" module
