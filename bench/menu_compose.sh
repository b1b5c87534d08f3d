#!/usr/bin/env bash
# Composing the file manager's menu for a 100,000-entry ZIP, a 1 GiB solid 7z and a text file
# (no process started for it). The archives are made here, in a temporary folder, and removed.
#   bench/menu_compose.sh [KEEP_FOLDER]   (a folder to keep the corpus in between runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release >/dev/null
bin="$root/build/release/bin"
if [ $# -ge 1 ]; then
  work=$1; mkdir -p "$work"
else
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fi
[ -f "$work/entries100k.zip" ] || python3 "$root/bench/make_listing_corpus.py" "$work/entries100k.zip" 100000 5000
if [ ! -f "$work/solid1g.7z" ]; then
  # 1 GiB in 64 files of 16 MiB, one solid block; zeros compress quickly and the header is what
  # the preview reads.
  mkdir -p "$work/src"
  for i in $(seq -w 1 64); do head -c 16M /dev/zero > "$work/src/part$i.bin"; done
  (cd "$work/src" && 7z a -bd -mx1 -ms=on -mmt=2 ../solid1g.7z . >/dev/null)
  rm -rf "$work/src"
fi
echo "some notes" > "$work/notes.txt"
HOME="$work" XDG_CONFIG_HOME="$work/config" "$bin/menu_compose_bench" "$work"
