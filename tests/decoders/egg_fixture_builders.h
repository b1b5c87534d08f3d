#pragma once
// Builders of small EGG and ALZ archives in memory, for cases the stored samples do not
// cover (hostile names, locales, comments, several blocks, split sets). Data is stored
// uncompressed; sizes and CRCs are computed, or overridden to make damaged archives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::test {

struct EggFixtureFile {
  std::string name;                  // raw name bytes
  std::optional<uint16_t> locale;    // written with the "locale follows" flag
  std::optional<uint32_t> parentId;  // the name is relative to this earlier entry (IDs count from 0)
  std::vector<std::string> blocks;   // block data; none for a folder
  uint8_t blockMethod = 0;           // written as every block's method (data left as given)
  uint8_t attributes = 0;            // EGG attribute byte (0x80 folder, 0x01 read-only)
  uint64_t fileTime = 133000000000000000ULL;
  std::optional<uint32_t> posixMode;
  std::string comment;
  std::optional<uint32_t> crcOverride;  // written instead of the first block's real CRC
  std::optional<uint32_t> sizeOverride; // declared as the first block's and the entry's unpacked size
};

struct EggFixture {
  uint32_t headerId = 0x11223344;
  bool solid = false;
  std::vector<EggFixtureFile> files;
  std::string archiveComment;
  std::string Build() const;
};

// Splits a single-volume EGG archive (without header fields of its own) into volumes that
// chain by header ID; cuts are offsets into the data after the header.
std::vector<std::string> SplitEggArchive(const std::string& archive, const std::vector<size_t>& cuts,
                                         const std::vector<uint32_t>& volumeIds);

struct AlzFixtureFile {
  std::string name;  // raw name bytes
  std::string data;  // the entry's content
  uint8_t attributes = 0x20;
  std::optional<uint32_t> crcOverride;
  uint8_t method = 0;                 // 0 stored, 1 ALZip bzip2, 2 deflate
  std::optional<std::string> packed;  // the stored bytes when method is not 0
};

struct AlzFixture {
  std::vector<AlzFixtureFile> files;
  // {entry index or 0xFFFFFFFF, raw text}
  std::vector<std::pair<uint32_t, std::string>> comments;
  std::string Build() const;
};

// Three small stored files a.txt, b.txt and c.txt ("contents of a.txt", ...), and where the
// third one's record and its name start: the places to cut an archive short.
struct ThreeFileArchive {
  std::string bytes;
  size_t thirdRecord = 0;
  size_t thirdName = 0;  // EGG: the name field's signature; ALZ: the name's first byte
};
ThreeFileArchive ThreeFileEgg();
ThreeFileArchive ThreeFileAlz(const std::vector<std::pair<uint32_t, std::string>>& comments = {});

// An EGG whose list stops at the decoder's name budget: a folder with a 60,000-byte name and
// `children` files that name it as their parent. Each child's full path takes 60 KB of the
// budget (1 MiB plus 8 bytes per archive byte) for about 40 bytes of archive, so the list
// stops after a few dozen children.
std::string EggOverTheNameBudget(size_t children);

// An EGG LZMA block (method 4) holding data: two version bytes, u16 5, lc/lp/pb and the
// dictionary size as declared (whatever the data was packed with), then raw LZMA1 data.
std::string EggLzmaBlock(const std::string& data, uint32_t declaredDictionary);

// Rewrites a standard bzip2 stream (libbz2's output) in ALZip's variant: no "BZh9", each
// block's 48-bit magic, CRC and randomisation bit replaced by the 32 bits "DLZ\1", and the
// end magic and combined CRC by "DLZ\2". Block boundaries are found by their magic numbers.
std::string AlzBzip2FromStandard(const std::string& bzip2, int* blockCount = nullptr);

}  // namespace velmor::test
