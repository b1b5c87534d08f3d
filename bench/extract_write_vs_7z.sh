#!/usr/bin/env bash
# Extraction and writing side by side with the 7z command, in one run, as ratios.
#   bench/extract_write_vs_7z.sh [SIZE_MIB] [FILES] [FOLDERS]
# Velmor works through velmor-cli (the same session and engine as the window). Each figure is
# the best of RUNS wall-clock runs (default 3); both tools use the same method, level and
# thread count. ONLY=extract|create|add|memory runs one group of rows (all by default);
# CREATE_FROM="large" or "small" limits the create rows to one corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release >/dev/null
cli="$root/build/release/bin/velmor-cli"
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
size=${1:-1024}; files=${2:-100000}; folders=${3:-5000}
"$root/bench/corpus.sh" "$work" "$size" "$files" "$folders"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
threads=$(nproc)
runs=${RUNS:-3}
want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }

best() {  # best of $runs: prints seconds
  local b=999999
  for _ in $(seq "$runs"); do
    eval "${PREP:-true}"
    local s e t
    s=$(date +%s.%N); eval "$1" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    b=$(echo "if ($t < $b) $t else $b" | bc -l)
  done
  printf '%.3f' "$b"
}
row() {  # name, velmor seconds, 7z seconds, goal
  printf '| %s | %s s | %s s | %.2f | %s |\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}
peak() {  # peak resident set of a command in KiB
  /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -1
}

echo "| case | Velmor | 7z | ratio | goal |"
echo "|---|---|---|---|---|"
cd "$work"
# Archives to extract and to add to, made by 7z.
if want extract || want add; then
  [ -f large.zip ] || 7z a -bd -tzip -mm=Deflate -mx5 -mmt=$threads large.zip ./large/* >/dev/null
  [ -f large.7z ] || 7z a -bd -t7z -m0=LZMA2 -mx5 -mmt=$threads large.7z ./large/* >/dev/null
  [ -f small.zip ] || (cd small && 7z a -bd -tzip -mm=Deflate -mx5 -mmt=$threads ../small.zip . >/dev/null)
fi

want extract && for a in large.zip large.7z small.zip; do
  PREP="rm -rf out-v out-7"
  v=$(best "'$cli' x --overwrite $a out-v"); z=$(best "7z x -bd -y -oout-7 $a")
  goal=1.10; [ "$a" = small.zip ] && goal=1.30
  row "extract $a" "$v" "$z" "<= $goal"
done
rm -rf out-v out-7

PREP="rm -f w-v.zip w-7.zip w-v.7z w-7.7z"
want create && for src in ${CREATE_FROM:-large small}; do
  v=$(best "'$cli' a -l 5 w-v.zip $src"); z=$(best "7z a -bd -tzip -mm=Deflate -mx5 -mmt=$threads w-7.zip $src")
  row "create zip (Deflate 5) of $src" "$v" "$z" "<= 1.10"
  v=$(best "'$cli' a -l 5 w-v.7z $src"); z=$(best "7z a -bd -t7z -m0=LZMA2 -mx5 -mmt=$threads w-7.7z $src")
  row "create 7z (LZMA2 5) of $src" "$v" "$z" "<= 1.10"
done

echo "one more line" > one.txt
want add && for a in large.7z large.zip; do
  ext=${a##*.}
  # The copies are flushed first so that their write-back does not fall into a timed run.
  PREP="cp $a add-v.$ext; cp $a add-7.$ext; sync"
  v=$(best "'$cli' a add-v.$ext one.txt"); z=$(best "7z u -bd add-7.$ext one.txt")
  row "add one file to $a" "$v" "$z" "<= 1.20"
  # Velmor flushes the new archive to disk before putting it in place; 7z leaves that to the
  # system. The same durability for 7z: its update followed by a flush of the file.
  z=$(best "7z u -bd add-7.$ext one.txt && sync add-7.$ext")
  row "add one file to $a, 7z followed by sync FILE" "$v" "$z" "<= 1.20"
done
rm -f add-v.* add-7.* w-v.* w-7.*

want memory || exit 0
mv=$(peak "'$cli' a -l 5 m-v.7z small"); m7=$(peak "7z a -bd -t7z -m0=LZMA2 -mx5 -mmt=$threads m-7.7z small")
rm -f m-v.7z m-7.7z
printf '| peak memory writing the small-file corpus (7z) | %s KiB | %s KiB | %.2f | <= 1.5 |\n' "$mv" "$m7" "$(echo "$mv / $m7" | bc -l)"
