#!/usr/bin/env bash
# Builds the project and runs the host program on the bundled example graphs: each document under examples/ is
# packed into a graph resource and loaded through the module, which prints the loaded definition; turtle graphs are
# drawn as SVG pictures beside their resources.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_BUILD_TESTS=OFF -DZELTO_BUILD_BENCH=OFF >/dev/null
# The host program and the module it loads; nothing else the tree can build.
cmake --build build/release -j "$(nproc)" --target zelto zelto_system
zelto=build/release/bin/zelto
"$zelto" --version
"$zelto" module
resources=build/release/examples
mkdir -p "$resources"
for document in examples/*.ov3; do
  name=$(basename "$document" .ov3)
  echo
  echo "== $document"
  "$zelto" pack "$document" "$resources/$name.vzelto"
  "$zelto" dump "$resources/$name.vzelto"
  # Turtle graphs also draw their picture.
  if grep -q 'm_DomainIdentifier = "TurtleGraphics"' "$document"; then
    "$zelto" turtle "$resources/$name.vzelto" -o "$resources/$name.svg"
    echo "drawn: $resources/$name.svg"
  fi
done
