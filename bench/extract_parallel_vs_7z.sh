#!/usr/bin/env bash
# Extraction on every core beside the 7z command and libarchive's bsdtar, in one run, as ratios:
#   bench/extract_parallel_vs_7z.sh [SIZE_MIB] [FILES] [FOLDERS]
# Archives (made once from bench/corpus.sh's corpora): large.zip (Deflate), large-ns.7z (LZMA2,
# not solid: one block per file), large-ns-1t.7z (the same compressed on one thread), large.7z
# (LZMA2, solid), large.tar.gz, small.zip (the 100,000 small files in 5,000 folders). Each time
# is the best of RUNS rounds (default 3), a round running each command of the row once in turn;
# Velmor is measured with every processor the process may use and, under `taskset -c 0`, with
# one (the worker count follows the affinity mask). Peak memory is one run of /usr/bin/time.
# ONLY=time|memory runs one group of rows; CASES="small.zip large.zip" some of the archives;
# LEVEL=N makes the archives at that level (5 by default; 1 makes the LZMA2 archives in minutes
# instead of most of an hour on 2 cores); NO_BUILD=1 measures the build as it is. Needs bsdtar
# (apt-get install libarchive-tools).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${NO_BUILD:-}" ] || "$root/scripts/build.sh" release >/dev/null
cli="$root/build/release/bin/velmor-cli"
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
size=${1:-1024}; files=${2:-100000}; folders=${3:-5000}
"$root/bench/corpus.sh" "$work" "$size" "$files" "$folders"
command -v bsdtar >/dev/null || { echo "bsdtar missing: apt-get install libarchive-tools" >&2; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
threads=$(nproc)
runs=${RUNS:-3}
level=${LEVEL:-5}
want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }
cases=${CASES:-large.zip small.zip large-ns.7z large-ns-1t.7z large.7z large.tar.gz}
cd "$work"
[ -f large.zip ] || 7z a -bd -tzip -mm=Deflate -mx$level -mmt=$threads large.zip ./large/* >/dev/null
[ -f large.7z ] || 7z a -bd -t7z -m0=LZMA2 -mx$level -mmt=$threads large.7z ./large/* >/dev/null
[ -f large-ns.7z ] || 7z a -bd -t7z -m0=LZMA2 -mx$level -ms=off -mmt=$threads large-ns.7z ./large/* >/dev/null
# The same made on one thread: one LZMA2 stream per file, which no decoder can split between
# threads, so that `7z x` decodes it on one processor.
[ -f large-ns-1t.7z ] || 7z a -bd -t7z -m0=LZMA2 -mx$level -ms=off -mmt=1 large-ns-1t.7z ./large/* >/dev/null
[ -f large.tar.gz ] || tar cf - large | gzip -$level >large.tar.gz
[ -f small.zip ] || (cd small && 7z a -bd -tzip -mm=Deflate -mx$level -mmt=$threads ../small.zip . >/dev/null)

once() {  # one run of a command, the output folder removed before: seconds
  rm -rf out; sync
  local s e
  s=$(date +%s.%N); eval "$1" >/dev/null 2>&1; e=$(date +%s.%N)
  rm -rf out
  echo "$e - $s" | bc -l
}
# The best of $runs rounds, each running every command of the row once in turn, so that a
# change in the machine's speed during the row (another guest, the disk's writeback) falls
# on all of them alike: the times in the order of the commands.
best_of_rounds() {
  local -a b=() t
  local i
  for _ in $(seq "$runs"); do
    for i in $(seq 0 $(($# - 1))); do
      t=$(once "${@:$((i + 1)):1}")
      if [ -z "${b[$i]:-}" ] || [ "$(echo "$t < ${b[$i]}" | bc -l)" = 1 ]; then b[$i]=$t; fi
    done
  done
  for i in "${b[@]}"; do printf '%.3f ' "$i"; done
  echo
}
peak() {  # peak resident set of a command in KiB
  rm -rf out; sync
  local m; m=$(/usr/bin/time -f '%M' bash -c "$1 >/dev/null 2>&1" 2>&1 | tail -1)
  rm -rf out
  echo "$m"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
velmor() { echo "'$cli' x --overwrite $1 out"; }
seven() { echo "7z x -bd -y -oout $1"; }
# .tar.gz: 7z unpacks the tar inside in a second step, as Velmor opens it (the tar inside).
seven_tgz() { echo "7z x -bd -so $1 | 7z x -bd -y -si -ttar -oout"; }

if want time; then
  echo "| case | Velmor, $(nproc) processors | Velmor, 1 processor | 7z x | bsdtar -xf | ratio to 7z ($(nproc) / 1) | ratio to bsdtar | goal |"
  echo "|---|---|---|---|---|---|---|---|"
  for a in $cases; do
    if [ "$a" = large.tar.gz ]; then z=$(seven_tgz $a); else z=$(seven $a); fi
    read -r v v1 z t < <(best_of_rounds "$(velmor $a)" "taskset -c 0 $(velmor $a)" "$z" \
      "mkdir out && bsdtar -xf $a -C out")
    case $a in
      large.zip) goal="≤ 0.60 × 7z, ≤ 0.85 × bsdtar" ;;
      small.zip) goal="≤ 0.80 × 7z" ;;
      large-ns.7z | large-ns-1t.7z) goal="≤ 0.60 × 7z" ;;
      *) goal="≤ 1.05 × 7z" ;;
    esac
    printf '| %s | %s s | %s s | %s s | %s s | %s / %s | %s | %s |\n' "$a" "$v" "$v1" "$z" "$t" \
      "$(ratio "$v" "$z")" "$(ratio "$v1" "$z")" "$(ratio "$v" "$t")" "$goal"
  done
fi

if want memory; then
  echo "| peak memory | Velmor | 7z x | ratio | goal |"
  echo "|---|---|---|---|---|"
  for a in $cases; do
    mv=$(peak "$(velmor $a)")
    if [ "$a" = large.tar.gz ]; then mz=$(peak "$(seven_tgz $a)"); else mz=$(peak "$(seven $a)"); fi
    printf '| %s | %s KiB | %s KiB | %s | ≤ 1.5 |\n' "$a" "$mv" "$mz" "$(ratio "$mv" "$mz")"
  done
fi
