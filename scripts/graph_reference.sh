#!/usr/bin/env bash
# Writes the listing of `zelto module --list` into docs/graph-reference.md (the block after "$ zelto module --list"),
# from the host of a build tree (build/werror unless one is named).
set -euo pipefail
cd "$(dirname "$0")/.."
zelto=${1:-build/werror}/bin/zelto
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$zelto" module --list >"$listing"
awk -v listing="$listing" '
  skipping && /^```$/ { skipping = 0 }
  skipping { next }
  { print }
  $0 == "$ zelto module --list" { while ((getline line < listing) > 0) print line; skipping = 1 }
' docs/graph-reference.md >docs/graph-reference.md.new
mv docs/graph-reference.md.new docs/graph-reference.md
