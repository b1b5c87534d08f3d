#!/usr/bin/env python3
"""Writes a ZIP of N small files spread over F folders (default 100,000 in 5,000), the corpus
for the listing benchmark. Entries are deflated one-line texts, so the archive is small
while its directory is as large as the entry count makes it."""
import sys
import zipfile

def main():
    out = sys.argv[1]
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else 5_000
    per_folder = max(1, entries // folders)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for i in range(entries):
            folder = i // per_folder
            z.writestr(f"top{folder % 50:02d}/dir{folder:05d}/file{i:06d}.txt", f"entry {i}\n")

if __name__ == "__main__":
    main()
