#!/usr/bin/env bash
# Builds the release flavour and makes the Debian package from it:
#   scripts/package.sh [FOLDER]   -> FOLDER/velmor_VERSION_ARCH.deb (FOLDER: build/ by default)
# Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
"$root/scripts/build.sh" release >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$root/build/release/CPackConfig.cmake" -B "$work" >&2)
for deb in "$work"/velmor_*.deb; do
  mv -f "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
