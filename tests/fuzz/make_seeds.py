#!/usr/bin/env python3
"""Writes the hostile fuzz seeds of tests/fuzz/seeds/<format>/ as text (base64 after one
comment line that says how the seed was made). run.sh turns them back into bytes.

    python3 tests/fuzz/make_seeds.py            # rewrites every seed
    python3 tests/fuzz/make_seeds.py --raw DIR  # also writes the raw archives into DIR

Each shape is small on purpose: the fuzzer grows them. The same shapes, at full size, are
built by the decoder tests themselves."""
import base64
import lzma
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# --- EGG --------------------------------------------------------------------------------
EGG_END = 0x08E28222


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v)
def u64(v): return struct.pack('<Q', v)


def field(sig, flags, body):
    return u32(sig) + u8(flags) + u16(len(body)) + body


def egg(files, header_id=0x11223344):
    """files: dicts with name (bytes), parent (id or None), blocks [(method, packed, size, crc)],
    folder (bool). IDs count from 0 in list order."""
    parts = [u32(0x41474745) + u16(0x0100) + u32(header_id) + u32(0) + u32(EGG_END)]
    for i, f in enumerate(files):
        out = b''
        size = sum(b[2] for b in f.get('blocks', []))
        out += u32(0x0A8590E3) + u32(i) + u64(size)
        name = b''
        flags = 0
        if f.get('parent') is not None:
            name += u32(f['parent'])
            flags |= 0x10
        name += f['name']
        out += field(0x0A8591AC, flags, name)
        out += field(0x2C86950B, 0, u64(133000000000000000) + u8(0x80 if f.get('folder') else 0x20))
        out += u32(EGG_END)
        for method, packed, size, crc in f.get('blocks', []):
            out += u32(0x02B50C13) + u8(method) + u8(0) + u32(size) + u32(len(packed)) + u32(crc) + u32(EGG_END)
            out += packed
        parts.append(out)
    return b''.join(parts) + u32(EGG_END)


def stored(data):
    return (0, data, len(data), zlib.crc32(data))


def egg_lzma_block(data, dict_size, declared_size=None):
    """EGG's LZMA block: 2 version bytes, u16 5, the 5 property bytes, raw LZMA1."""
    props = lzma._encode_filter_properties({'id': lzma.FILTER_LZMA1, 'dict_size': 1 << 16})
    raw = lzma.compress(data, format=lzma.FORMAT_RAW,
                        filters=[{'id': lzma.FILTER_LZMA1, 'dict_size': 1 << 16}])
    packed = b'\x09\x14' + u16(5) + props[:1] + u32(dict_size) + raw
    return (4, packed, declared_size if declared_size is not None else len(data), zlib.crc32(data))


# --- ALZ --------------------------------------------------------------------------------
def alz(files):
    out = b'ALZ\x01' + u16(10) + u16(0)
    for name, data in files:
        out += b'BLZ\x01' + u16(len(name)) + u8(0x20) + u32(0x5C5325BD)
        out += u8(0x40 if data else 0) + u8(0)
        if data:
            out += u8(0) + u8(0) + u32(zlib.crc32(data)) + u32(len(data)) + u32(len(data))
        out += name + data
    return out + b'CLZ\x01' + u32(0) + u32(0) + b'CLZ\x02'


# --- LZX (stored members) ---------------------------------------------------------------
def lzx(files):
    """Amiga LZX with stored (pack mode 0) members, one group each."""
    out = b'LZX' + bytes(7)
    for name, data in files:
        header = bytearray(31)
        header[0] = 0x0F            # attributes (rwed)
        struct.pack_into('<I', header, 2, len(data))   # unpacked size
        struct.pack_into('<I', header, 6, len(data))   # packed size
        header[10] = 1              # machine
        header[11] = 0              # pack mode: stored
        header[12] = 0              # flags
        header[14] = 0              # comment length
        header[15] = 10             # extract version
        struct.pack_into('>I', header, 18, 0x00210000)  # date
        struct.pack_into('<I', header, 22, zlib.crc32(data))
        header[30] = len(name)
        crc = zlib.crc32(bytes(header) + name)  # with the header CRC field zeroed
        struct.pack_into('<I', header, 26, crc)
        out += bytes(header) + name + data
    return out


# --- ACE (stored members) ---------------------------------------------------------------
def ace_crc16(data):
    return ~zlib.crc32(data) & 0xFFFF  # the low half of ACE's CRC-32, the complement of the standard one


def ace_block(body):
    return u16(ace_crc16(body)) + u16(len(body)) + body


def ace(members):
    main = u8(0) + u16(0) + b'**ACE**' + u8(10) + u8(10) + u8(0) + u8(0) + u32(0) + u32(0) + bytes(8) + u8(0)
    out = ace_block(main)
    for name, data in members:
        body = (u8(1) + u16(0x0001) + u32(len(data)) + u32(len(data)) + u32(0x5C5325BD) + u32(0x20)
                + u32(~zlib.crc32(data) & 0xFFFFFFFF) + u8(0) + u8(0) + u16(0x000A) + u16(0) + u16(len(name)) + name)
        out += ace_block(body) + data
    return out


SEEDS = {
    'egg': [
        ('parent_chain.egg',
         'EGG: one folder with a 2,000-byte name and 40 files that name it as their parent '
         '(the shape of an archive whose short records expand into long paths)',
         lambda: egg([{'name': b'P' * 2000, 'folder': True}] +
                     [{'name': b'c%02d' % i, 'parent': 0, 'blocks': [stored(b'x')]} for i in range(40)])),
        ('lzma_big_dictionary.egg',
         'EGG: one LZMA block of 1 MiB of zeros declaring a 512 MiB dictionary',
         lambda: egg([{'name': b'zeros.bin', 'blocks': [egg_lzma_block(bytes(1 << 20), 512 << 20)]}])),
        ('bad_bytes_names.egg',
         'EGG: two names that differ only in bytes that are neither UTF-8 nor CP949',
         lambda: egg([{'name': b'bad\xff\xfe.txt', 'blocks': [stored(b'1')]},
                      {'name': b'bad\xfe\xff.txt', 'blocks': [stored(b'2')]}])),
        ('odd_names.egg',
         'EGG: entries named "", ".", "/abs/escape.txt" and "ok.txt"',
         lambda: egg([{'name': n, 'blocks': [stored(b'd')]} for n in (b'', b'.', b'/abs/escape.txt', b'ok.txt')])),
        ('odd_names.alz',
         'ALZ: entries named "", ".", "/abs/escape.txt", a name with bytes 0xFF 0xFE, and "ok.txt"',
         lambda: alz([(b'', b'd'), (b'.', b'd'), (b'/abs/escape.txt', b'd'), (b'bad\xff\xfe', b'1'),
                      (b'ok.txt', b'd')])),
    ],
    'lzx': [
        ('odd_names.lzx',
         'LZX: stored members named "", ".", "/tmp/x/abs_escape.txt", "../up.txt" and "ok.txt"',
         lambda: lzx([(b'', b'd'), (b'.', b'd'), (b'/tmp/x/abs_escape.txt', b'd'), (b'../up.txt', b'd'),
                      (b'ok.txt', b'd')])),
    ],
    'ace': [
        ('long_path.ace',
         'ACE: a stored member whose path is 20 folders of 250 bytes (longer than the system allows), '
         'then "ok.txt"',
         lambda: ace([(b'\\'.join([b'd' * 250] * 20) + b'\\f.txt', b'deep'), (b'ok.txt', b'ok')])),
    ],
}


def main():
    raw_dir = None
    if len(sys.argv) == 3 and sys.argv[1] == '--raw':
        raw_dir = sys.argv[2]
        os.makedirs(raw_dir, exist_ok=True)
    for fmt, seeds in SEEDS.items():
        folder = os.path.join(HERE, 'seeds', fmt)
        os.makedirs(folder, exist_ok=True)
        for name, how, build in seeds:
            data = build()
            text = base64.encodebytes(data).decode()
            with open(os.path.join(folder, name + '.b64'), 'w') as f:
                f.write('# made by tests/fuzz/make_seeds.py: %s\n%s' % (how, text))
            if raw_dir:
                with open(os.path.join(raw_dir, name), 'wb') as f:
                    f.write(data)


if __name__ == '__main__':
    main()
