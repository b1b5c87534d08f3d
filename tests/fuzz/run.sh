#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan) and runs it, seeded with the
# stored samples of its format.
#   tests/fuzz/run.sh egg 600      # target egg_fuzz, 600 seconds
# Targets: each decoder defines <name>_fuzz in its CMakeLists when VELMOR_FUZZ is on;
# the seeds come from tests/data/samples/<name>/ and tests/fuzz/seeds/<name>/, where the
# hostile shapes are stored as text (*.b64: a "#" line saying how the seed was made, then
# base64; tests/fuzz/make_seeds.py writes them).
set -euo pipefail
name=${1:?usage: run.sh NAME [SECONDS]}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build/fuzz"
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMOR_FUZZ=ON -DBUILD_TESTING=OFF -DVELMOR_BENCH=OFF >/dev/null
fi
cmake --build "$dir" --target "${name}_fuzz"
corpus="$dir/corpus/$name"
mkdir -p "$corpus"
for seeds in "$root/tests/data/samples/$name" "$root/tests/fuzz/seeds/$name"; do
  [ -d "$seeds" ] || continue
  find "$seeds" -type f ! -name '*.txt' ! -name '*.md' ! -name '*.b64' -exec cp -n {} "$corpus/" \;
  for text in "$seeds"/*.b64; do
    if [ -f "$text" ]; then grep -v '^#' "$text" | base64 -d > "$corpus/$(basename "$text" .b64)"; fi
  done
done
exec "$dir/bin/${name}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576
