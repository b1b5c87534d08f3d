/*
 * Builds EGG and ALZ archives as byte strings in memory, so tests can choose contents, sizes, CRCs
 * and damage that no sample has. A fixture struct is turned into bytes by its Build method, using
 * the little-endian writers and the field and header helpers below. The ThreeFile helpers also
 * return byte offsets into the third record, found by building the two-file archive that is a
 * prefix of the three-file one. Other helpers split a built EGG into linked volumes, wrap raw LZMA
 * data as an EGG block, and re-frame a standard bzip2 stream into the block markers the ALZ
 * builder's data uses.
 */
#include "egg_fixture_builders.h"

#include <lzma.h>
#include <zlib.h>

namespace velmor::test {

namespace {

// These writers put the least significant byte first; PutU16(0x0100) writes 00 then 01.
void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU16(std::string& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// zlib CRC-32 of the whole string, seeded with crc32's initial value.
uint32_t CrcOf(const std::string& s) {
  return static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

// Closes each archive header, file header, block header and the archive as a whole.
constexpr uint32_t kEnd = 0x08E28222;

// A field with the one-byte flags and u16 size prefix.
void PutField(std::string& out, uint32_t sig, uint8_t flags, const std::string& body) {
  PutU32(out, sig);
  PutU8(out, flags);
  PutU16(out, static_cast<uint16_t>(body.size()));
  out += body;
}

// Without fields this header is 4 + 2 + 4 + 4 + 4 = 18 bytes, which SplitEggArchive relies on.
void PutEggHeader(std::string& out, uint32_t id, const std::string& fields) {
  PutU32(out, 0x41474745);
  PutU16(out, 0x0100);
  PutU32(out, id);
  PutU32(out, 0);
  out += fields;
  PutU32(out, kEnd);
}

}  // namespace

std::string EggFixture::Build() const {
  std::string out;
  std::string headerFields;
  if (solid) PutField(headerFields, 0x24E5A060, 0, "");
  PutEggHeader(out, headerId, headerFields);
  uint32_t id = 0;
  for (const EggFixtureFile& f : files) {
    uint64_t size = 0;
    for (const auto& b : f.blocks) size += b.size();
    // The declared size replaces the first block's real length in the file total. Blocks of 10 and
    // 5 bytes with an override of 100 give 15 + 100 - 10 = 105.
    if (f.sizeOverride && !f.blocks.empty()) size += *f.sizeOverride - f.blocks.front().size();
    PutU32(out, 0x0A8590E3);
    // IDs count up from 0 in file order, so a parentId of 0 names the first file.
    PutU32(out, id++);
    PutU64(out, size);
    std::string name;
    // The locale and parent ID go before the name bytes, and flag bits 0x08 and 0x10 record which
    // of the two are present.
    if (f.locale) PutU16(name, *f.locale);
    if (f.parentId) PutU32(name, *f.parentId);
    name += f.name;
    PutField(out, 0x0A8591AC, static_cast<uint8_t>((f.locale ? 0x08 : 0x00) | (f.parentId ? 0x10 : 0x00)), name);
    if (!f.comment.empty()) PutField(out, 0x04C63672, 0, f.comment);
    std::string info;
    PutU64(info, f.fileTime);
    PutU8(info, f.attributes);
    PutField(out, 0x2C86950B, 0, info);
    if (f.posixMode) {
      std::string posix;
      PutU32(posix, *f.posixMode);
      // Fixed values follow the requested mode in this field.
      PutU32(posix, 1000);
      PutU32(posix, 1000);
      PutU64(posix, 1700000000);
      PutField(out, 0x1EE922E5, 0, posix);
    }
    // The file header is closed before its blocks are written.
    PutU32(out, kEnd);
    bool first = true;
    for (const auto& b : f.blocks) {
      PutU32(out, 0x02B50C13);
      PutU8(out, f.blockMethod);
      PutU8(out, 0);
      // The first u32 is the size counted in the file total and may be overridden; the second is
      // the length of the bytes that follow. Both the size override and the CRC override apply to
      // the first block only.
      PutU32(out, first && f.sizeOverride ? *f.sizeOverride : static_cast<uint32_t>(b.size()));
      PutU32(out, static_cast<uint32_t>(b.size()));
      PutU32(out, first && f.crcOverride ? *f.crcOverride : CrcOf(b));
      PutU32(out, kEnd);
      out += b;
      first = false;
    }
  }
  // The archive comment comes after every file, just before the final End.
  if (!archiveComment.empty()) PutField(out, 0x04C63672, 0, archiveComment);
  PutU32(out, kEnd);
  return out;
}

namespace {

// Files are named a.txt, b.txt and so on from 'a' + i, with small distinct contents.
EggFixture EggOfFiles(size_t count) {
  EggFixture egg;
  for (size_t i = 0; i < count; ++i) {
    EggFixtureFile f;
    f.name = std::string(1, static_cast<char>('a' + i)) + ".txt";
    f.blocks = {"contents of " + f.name};
    egg.files.push_back(f);
  }
  return egg;
}

AlzFixture AlzOfFiles(size_t count, const std::vector<std::pair<uint32_t, std::string>>& comments) {
  AlzFixture alz;
  for (size_t i = 0; i < count; ++i) {
    AlzFixtureFile f;
    f.name = std::string(1, static_cast<char>('a' + i)) + ".txt";
    f.data = "contents of " + f.name;
    alz.files.push_back(f);
  }
  alz.comments = comments;
  return alz;
}

}  // namespace

ThreeFileArchive ThreeFileEgg() {
  ThreeFileArchive a;
  a.bytes = EggOfFiles(3).Build();
  // The two-file build is a byte prefix of the three-file one, so its length minus the final End
  // is where the third record starts. The name field then follows 4 + 4 + 8 bytes of signature, ID
  // and size.
  a.thirdRecord = EggOfFiles(2).Build().size() - 4;  // 4: the final End marker
  a.thirdName = a.thirdRecord + 16;                    // signature, ID, size
  return a;
}

ThreeFileArchive ThreeFileAlz(const std::vector<std::pair<uint32_t, std::string>>& comments) {
  ThreeFileArchive a;
  a.bytes = AlzOfFiles(3, comments).Build();
  // The trailer with no comments is "CLZ\x01", two u32s and "CLZ\x02", 16 bytes. The name follows
  // 4 + 2 + 1 + 4 + 1 + 1 + 1 + 1 + 4 + 4 + 4 = 27 bytes of fixed fields, which holds only for
  // entries that have data.
  a.thirdRecord = AlzOfFiles(2, {}).Build().size() - 16;  // 16: the trailer
  a.thirdName = a.thirdRecord + 27;                       // the fixed fields before the name
  return a;
}

// A 60000-byte folder name still fits the u16 field length. Every child names the folder's ID 0 as
// its parent, so each child path includes that long name.
std::string EggOverTheNameBudget(size_t children) {
  EggFixture egg;
  EggFixtureFile folder;
  folder.name = std::string(60000, 'P');
  folder.attributes = 0x80;
  egg.files.push_back(folder);
  for (size_t i = 0; i < children; ++i) {
    EggFixtureFile child;
    child.name = "c" + std::to_string(i);
    child.parentId = 0;
    egg.files.push_back(child);
  }
  return egg.Build();
}

// The 18-byte header is stripped, so the input must be built without header fields. cuts are
// offsets into the remaining body, and the last volume takes the rest. With a 1000-byte body, cuts
// {400} and IDs {A, B}, volume A holds bytes 0 to 399 with previous 0 and next B, and volume B
// holds bytes 400 to 999 with previous A and next 0.
std::vector<std::string> SplitEggArchive(const std::string& archive, const std::vector<size_t>& cuts,
                                         const std::vector<uint32_t>& volumeIds) {
  constexpr size_t kPlainHeader = 18;  // signature, version, ID, reserved, End
  const std::string body = archive.substr(kPlainHeader);
  std::vector<std::string> volumes;
  size_t start = 0;
  for (size_t v = 0; v < volumeIds.size(); ++v) {
    const size_t end = v < cuts.size() ? cuts[v] : body.size();
    std::string split;
    PutU32(split, v == 0 ? 0 : volumeIds[v - 1]);
    PutU32(split, v + 1 < volumeIds.size() ? volumeIds[v + 1] : 0);
    std::string fields;
    PutField(fields, 0x24F5A262, 0, split);
    std::string volume;
    PutEggHeader(volume, volumeIds[v], fields);
    volume += body.substr(start, end - start);
    volumes.push_back(volume);
    start = end;
  }
  return volumes;
}

std::string EggLzmaBlock(const std::string& data, uint32_t declaredDictionary) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 1);
  // The encoder always uses a 64 KiB dictionary, while the block header stores declaredDictionary,
  // so the two can differ.
  options.dict_size = 1 << 16;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::string packed(data.size() + data.size() / 2 + 4096, '\0');
  size_t used = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                             reinterpret_cast<uint8_t*>(packed.data()), &used, packed.size()) != LZMA_OK) {
    // An encoding failure yields an empty string instead of a block.
    return {};
  }
  packed.resize(used);
  std::string block = "\x09\x14";
  // The u16 5 counts the properties byte and the u32 dictionary that follow it; (2 * 5 + 0) * 9 +
  // 3 = 93.
  PutU16(block, 5);
  PutU8(block, (2 * 5 + 0) * 9 + 3);  // pb 2, lp 0, lc 3
  PutU32(block, declaredDictionary);
  return block + packed;
}

std::string AlzFixture::Build() const {
  std::string out = "ALZ\x01";
  PutU16(out, 10);
  PutU16(out, 0);
  for (const AlzFixtureFile& f : files) {
    out += "BLZ\x01";
    PutU16(out, static_cast<uint16_t>(f.name.size()));
    PutU8(out, f.attributes);
    PutU32(out, 0x5C5325BD);  // 2026-02-19 04:45:58
    // An entry with empty data gets flag 0 and no method, CRC or size fields. When packed is set
    // it replaces the stored bytes, while the CRC and the unpacked size still come from data.
    const bool hasData = !f.data.empty();
    const std::string& stored = f.packed ? *f.packed : f.data;
    PutU8(out, hasData ? 0x40 : 0x00);
    PutU8(out, 0);
    if (hasData) {
      PutU8(out, f.method);
      PutU8(out, 0);
      PutU32(out, f.crcOverride ? *f.crcOverride : CrcOf(f.data));
      PutU32(out, static_cast<uint32_t>(stored.size()));
      PutU32(out, static_cast<uint32_t>(f.data.size()));
    }
    out += f.name;
    if (hasData) out += stored;
  }
  // Each comment is written as an index, a u16 length and the text. The section's total size goes
  // into the trailer, or 0 when there are no comments.
  uint32_t commentSize = 0;
  if (!comments.empty()) {
    std::string section = "ELZ\x01";
    for (const auto& [index, text] : comments) {
      PutU32(section, index);
      PutU16(section, static_cast<uint16_t>(text.size()));
      section += text;
    }
    commentSize = static_cast<uint32_t>(section.size());
    out += section;
  }
  out += "CLZ\x01";
  PutU32(out, commentSize);
  PutU32(out, 0);
  out += "CLZ\x02";
  return out;
}

namespace {

// Packs bits most significant first; Finish pads the last byte with zero bits.
class BitWriter {
 public:
  void Put(uint64_t value, int count) {
    // Writes the low count bits of value, highest bit first.
    for (int i = count - 1; i >= 0; --i) PutBit(static_cast<int>((value >> i) & 1));
  }
  void PutBit(int bit) {
    current_ = static_cast<uint8_t>((current_ << 1) | bit);
    if (++filled_ == 8) {
      bytes_.push_back(static_cast<char>(current_));
      current_ = 0;
      filled_ = 0;
    }
  }
  std::string Finish() {
    while (filled_ != 0) PutBit(0);
    return bytes_;
  }

 private:
  std::string bytes_;
  uint8_t current_ = 0;
  int filled_ = 0;
};

// Bit 0 is the top bit of byte 0, matching BitWriter's order.
int BitAt(const std::string& s, size_t bit) {
  return (static_cast<uint8_t>(s[bit / 8]) >> (7 - bit % 8)) & 1;
}

uint64_t BitsAt(const std::string& s, size_t bit, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 1) | static_cast<uint64_t>(BitAt(s, bit + static_cast<size_t>(i)));
  return v;
}

// Both markers are 48 bits wide, and bzip2 does not byte-align them.
constexpr uint64_t kBlockMagic = 0x314159265359ULL;
constexpr uint64_t kEndMagic = 0x177245385090ULL;

}  // namespace

// For each bzip2 block this drops the magic, the block CRC and the randomisation bit, writes
// "DLZ\1", then copies the remaining bits one at a time up to the next marker. "DLZ\2" closes the
// output; nothing from the end magic onward is copied.
std::string AlzBzip2FromStandard(const std::string& bzip2, int* blockCount) {
  const size_t totalBits = bzip2.size() * 8;
  size_t at = 32;  // after "BZh9"
  BitWriter out;
  int blocks = 0;
  // The loop ends when the next 48 bits are not a block magic, for example at the end magic.
  while (at + 48 <= totalBits && BitsAt(bzip2, at, 48) == kBlockMagic) {
    ++blocks;
    const size_t dataStart = at + 48 + 32 + 1;  // magic, block CRC, randomisation bit
    // Slide a 48-bit window to the next block or end magic.
    size_t next = dataStart;
    uint64_t window = next + 48 <= totalBits ? BitsAt(bzip2, next, 48) : 0;
    constexpr uint64_t kMask = (1ULL << 48) - 1;
    while (next + 48 <= totalBits && window != kBlockMagic && window != kEndMagic) {
      ++next;
      // The window shifts in the bit at next + 47 and is masked back to 48 bits, so it always
      // holds the 48 bits starting at next.
      if (next + 48 <= totalBits) window = ((window << 1) | static_cast<uint64_t>(BitAt(bzip2, next + 47))) & kMask;
    }
    out.Put(0x444C5A01, 32);  // "DLZ\1"
    for (size_t b = dataStart; b < next; ++b) out.PutBit(BitAt(bzip2, b));
    at = next;
  }
  out.Put(0x444C5A02, 32);  // "DLZ\2"
  // The block count is reported only when a pointer is given.
  if (blockCount != nullptr) *blockCount = blocks;
  return out.Finish();
}

}  // namespace velmor::test
