#!/usr/bin/env bash
# Peak memory and time of listing and extracting hostile archive shapes, beside the 7z command
# on the same files in one run:
#   bench/hostile_memory.sh [DEPTH] [CHILDREN] [ENTRIES]
# Shapes (bench/make_hostile_shapes.py): one file nested DEPTH folders deep (ZIP and pax tar),
# an EGG whose CHILDREN files name one 60 KB folder as their parent, and a ZIP of ENTRIES
# empty files. Each figure is one run of /usr/bin/time: wall seconds and peak resident KiB.
# The 7z command does not read EGG, so that row has no 7z figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release >/dev/null
cli="$root/build/release/bin/velmor-cli"
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}/hostile
depth=${1:-30000}; children=${2:-20000}; entries=${3:-1000000}
stamp="$depth-$children-$entries"
if [ "$(cat "$work/.made" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$work"
  python3 "$root/bench/make_hostile_shapes.py" "$work" "$depth" "$children" "$entries"
  echo "$stamp" >"$work/.made"
fi
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
cd "$work"

measure() {  # command -> "seconds KiB"
  /usr/bin/time -f '%e %M' bash -c "$1 >/dev/null 2>&1" 2>&1 | tail -1
}
ratio() { [ "$2" = "-" ] && echo "-" || printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

echo "| case | Velmor time | Velmor peak | 7z time | 7z peak | time ratio | memory ratio |"
echo "|---|---|---|---|---|---|---|"
for a in deep.zip deep.tar parent.egg empty.zip; do
  for op in l x; do
    rm -rf out-v out-7
    read -r vt vm < <(measure "'$cli' $op $( [ $op = x ] && echo --overwrite ) $a $( [ $op = x ] && echo out-v )")
    if [ "$a" = parent.egg ]; then
      zt=-; zm=-
    else
      read -r zt zm < <(measure "7z $op -bd -y $( [ $op = x ] && echo -oout-7 ) $a")
    fi
    printf '| %s %s | %s s | %s MiB | %s | %s | %s | %s |\n' "$op" "$a" "$vt" "$((vm / 1024))" \
      "$( [ "$zt" = - ] && echo - || echo "$zt s")" "$( [ "$zm" = - ] && echo - || echo "$((zm / 1024)) MiB")" \
      "$(ratio "$vt" "$zt")" "$( [ "$zm" = - ] && echo - || ratio "$vm" "$zm")"
  done
done
rm -rf out-v out-7
