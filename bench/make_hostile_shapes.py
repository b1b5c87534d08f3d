#!/usr/bin/env python3
"""Writes the hostile archive shapes that the memory benchmark opens and extracts:
  deep.zip     one file nested DEPTH folders deep (default 30,000), about 120 KB
  deep.tar     the same path in a POSIX (pax) tar, the long name in its extended header
  parent.egg   one folder with a 60 KB name and CHILDREN files (default 20,000) that name it
               as their parent by file ID, about 1.1 MB
  empty.zip    ENTRIES empty files (default 1,000,000) in 1,000 folders
Usage: make_hostile_shapes.py OUT_DIR [DEPTH] [CHILDREN] [ENTRIES]"""
import io
import os
import struct
import sys
import tarfile
import zipfile
import zlib

EGG_END = 0x08E28222


def egg_field(sig, flags, body):
    return struct.pack("<IBH", sig, flags, len(body)) + body


def write_parent_egg(path, children):
    out = io.BytesIO()
    out.write(struct.pack("<IHIII", 0x41474745, 0x0100, 0x5EED0001, 0, EGG_END))
    folder_name = b"p" * 60000 + b"/"
    # The folder: file ID 0, no data, directory attribute.
    out.write(struct.pack("<IIQ", 0x0A8590E3, 0, 0))
    out.write(egg_field(0x0A8591AC, 0x00, folder_name))
    out.write(egg_field(0x2C86950B, 0, struct.pack("<QB", 133000000000000000, 0x80)))
    out.write(struct.pack("<I", EGG_END))
    for i in range(1, children + 1):
        name = b"c%05d.txt" % i
        out.write(struct.pack("<IIQ", 0x0A8590E3, i, 1))
        out.write(egg_field(0x0A8591AC, 0x10, struct.pack("<I", 0) + name))
        out.write(egg_field(0x2C86950B, 0, struct.pack("<QB", 133000000000000000, 0x20)))
        out.write(struct.pack("<I", EGG_END))
        data = b"x"
        out.write(struct.pack("<IBBIII", 0x02B50C13, 0, 0, 1, 1, zlib.crc32(data)))
        out.write(struct.pack("<I", EGG_END))
        out.write(data)
    out.write(struct.pack("<I", EGG_END))
    with open(path, "wb") as f:
        f.write(out.getvalue())


def main():
    out = sys.argv[1]
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 30_000
    children = int(sys.argv[3]) if len(sys.argv) > 3 else 20_000
    entries = int(sys.argv[4]) if len(sys.argv) > 4 else 1_000_000
    os.makedirs(out, exist_ok=True)
    deep_name = "d/" * depth + "f.txt"

    with zipfile.ZipFile(os.path.join(out, "deep.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(deep_name, "deep\n")

    with tarfile.open(os.path.join(out, "deep.tar"), "w", format=tarfile.PAX_FORMAT) as t:
        info = tarfile.TarInfo(deep_name)
        info.size = 5
        t.addfile(info, io.BytesIO(b"deep\n"))

    write_parent_egg(os.path.join(out, "parent.egg"), children)

    with zipfile.ZipFile(os.path.join(out, "empty.zip"), "w", zipfile.ZIP_STORED) as z:
        for i in range(entries):
            z.writestr(f"f{i % 1000:03d}/e{i:07d}", b"")


if __name__ == "__main__":
    main()
