#!/usr/bin/env bash
# Installs a build into a fresh temporary prefix and checks the package from there alone (docs/embedding.md):
# nothing of the tests is installed; the host program runs from the prefix, reports the package's version and loads
# the installed module; every installed header compiles on its own and the installed module starts (tests/install/);
# and the embedding example (examples/embed/) builds against the prefix, with no include path into the source tree,
# and runs the bundled graphs.
#   scripts/check_install.sh BUILD_DIR     (a build without sanitizers: the example links its static copy plainly)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
work="$build/install_check"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

installed_tests=$(find "$prefix" \( -name '*_tests' -o -name '*testkit*' -o -name '*graphkit*' -o -name '*schemakit*' -o -name '*gtest*' \
  -o -path '*/support/*' -o -path '*/tests/*' \) -print)
if [[ -n "$installed_tests" ]]; then
  echo "installed, but part of the tests:"; echo "$installed_tests"; exit 1
fi

version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$prefix/lib/cmake/zelto/zeltoConfigVersion.cmake")
reported=$("$prefix/bin/zelto" --version)
if [[ "$reported" != "zelto $version" ]]; then
  echo "the installed host reports \"$reported\", the package is version $version"; exit 1
fi
# The installed host finds the installed module by itself.
"$prefix/bin/zelto" module >"$build/install_check.module.log" 2>&1 || { echo "the installed host does not load the module:"; cat "$build/install_check.module.log"; exit 1; }

# The same compiler as the build, so that the static copy links; each check in a small build folder of its own.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
configure() { cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null; }
build() { cmake --build "$1" -j "$(nproc)" -- -l "$(nproc)" >"$1/build.log" 2>&1 || { grep -v '^\[' "$1/build.log" | head -40; exit 1; }; }
rm -rf "$work"
configure tests/install "$work/headers"
build "$work/headers"
started=$("$work/headers/load_installed_module" 2>"$work/load.stderr")
missing="CZeltoSystem: no graph can load: the host did not connect resource_service (ResourceService_001), schema_service (SchemaService_001)."
if [[ "$started" != "Connect true, Init true" ]] || ! grep -qxF "$missing" "$work/load.stderr"; then
  echo "the installed module did not start as expected without services:"; echo "$started"; cat "$work/load.stderr"; exit 1
fi

configure examples/embed "$work/embed"
build "$work/embed"
resources="$work/resources"
mkdir -p "$resources"
for name in add_ints accumulate wait_then_checkpoint; do
  "$prefix/bin/zelto" pack "examples/$name.ov3" "$resources/$name.vzelto" >/dev/null
done
expected="Add(2, 3) -> 5
Accumulate(4) -> 3.16228
after 0.5 s: still waiting
restored, cursors waiting: 1
waited after 1.00 s"
output=$("$work/embed/embed_host" "$resources" 2>"$work/embed.stderr") || {
  status=$?; echo "the embedding example failed (status $status):"; cat "$work/embed.stderr"; exit 1; }
if [[ "$output" != "$expected" ]]; then
  echo "the embedding example printed:"; echo "$output"; echo "expected:"; echo "$expected"; cat "$work/embed.stderr"; exit 1
fi
echo "installed package checked: $version"
