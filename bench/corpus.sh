#!/usr/bin/env bash
# Makes the benchmark corpora in a folder (kept between runs):
#   large/   a few large semi-compressible files, SIZE_MIB in all (default 1024)
#   small/   FILES small files in FOLDERS folders (default 100,000 in 5,000)
#   corpus.sh DIR [SIZE_MIB] [FILES] [FOLDERS]
set -euo pipefail
dir=${1:?usage: corpus.sh DIR [SIZE_MIB] [FILES] [FOLDERS]}
size=${2:-1024}
files=${3:-100000}
folders=${4:-5000}
mkdir -p "$dir"
if [ ! -f "$dir/large.done.$size" ]; then
  rm -rf "$dir/large" "$dir"/large.done.* "$dir/large.zip" "$dir/large.7z"; mkdir -p "$dir/large"
  python3 - "$dir/large" "$size" <<'PY'
import os, random, sys
out, size_mib = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261213)
words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 9))) for _ in range(5000)]
per_file = size_mib * 1024 * 1024 // 4
for n in range(4):
    with open(os.path.join(out, f"part{n}.txt"), "w") as f:
        written = 0
        while written < per_file:
            line = ' '.join(rng.choice(words) for _ in range(12)) + ' ' + str(rng.getrandbits(64)) + '\n'
            block = line * 1 + ''.join(' '.join(rng.choice(words) for _ in range(10)) + '\n' for _ in range(200))
            f.write(block)
            written += len(block)
PY
  touch "$dir/large.done.$size"
fi
if [ ! -f "$dir/small.done.$files" ]; then
  rm -rf "$dir/small" "$dir"/small.done.* "$dir/small.zip"; mkdir -p "$dir/small"
  python3 - "$dir/small" "$files" "$folders" <<'PY'
import os, sys
out, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per = max(1, files // folders)
for i in range(files):
    d = os.path.join(out, f"top{(i // per) % 50:02d}", f"dir{i // per:05d}")
    if i % per == 0:
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f"file{i:06d}.txt"), "w") as f:
        f.write(f"entry {i}\n" * (1 + i % 20))
PY
  touch "$dir/small.done.$files"
fi
