#!/usr/bin/env bash
# Opening a 100,000-entry ZIP in 5,000 folders: Velmor's session open plus the folder tree,
# side by side with `7z l` on the same file, in one run. Prints both times and their ratio,
# and the heap the session and browser add per entry.
#   bench/open_vs_7z.sh [ENTRIES] [FOLDERS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release >/dev/null
bin="$root/build/release/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_listing_corpus.py" "$work/corpus.zip" "${1:-100000}" "${2:-5000}"

best7z=999
for _ in 1 2 3 4 5; do
  s=$(date +%s.%N); 7z l "$work/corpus.zip" >/dev/null; e=$(date +%s.%N)
  t=$(echo "$e - $s" | bc -l); best7z=$(echo "if ($t < $best7z) $t else $best7z" | bc -l)
done
velmor=$(HOME="$work" XDG_CONFIG_HOME="$work/config" "$bin/open_archive_bench" "$work/corpus.zip" 5)
vt=$(echo "$velmor" | sed -n 's/.*best_seconds=\([0-9.]*\).*/\1/p')
printf '7z l:            %.3f s (best of 5)\n' "$best7z"
printf 'Velmor open+tree: %.3f s (best of 5)\n' "$vt"
printf 'ratio:           %.2f (goal <= 1.5)\n' "$(echo "$vt / $best7z" | bc -l)"
echo "memory:          $velmor"
