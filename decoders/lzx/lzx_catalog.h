#pragma once
// Reads every entry header of an LZX archive and works out where each entry's data lies.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "byte_source.h"
#include "lzx_format.h"

namespace velmor::lzx {

// More entries than this make the archive refused: every entry costs a list node, and a
// hostile file of tiny headers must not make the list grow without bound.
inline constexpr size_t kMaxEntries = 262144;

inline constexpr uint32_t kNoGroup = std::numeric_limits<uint32_t>::max();

// One stretch of packed data and the entries whose bytes it holds, in order. LZX stores a
// merged group as headers whose packed size is 0, then one header that states the packed
// size of the whole run; the data follows that last header. A single file is a group of one.
struct DataGroup {
  uint64_t dataOffset = 0;    // where the packed data starts in the archive
  uint32_t packedSize = 0;
  uint8_t packMode = 0;       // of the header that carries the data
  uint64_t unpackedTotal = 0; // sum of the members' sizes
};

struct CatalogEntry {
  EntryHeader header;
  std::string path;           // UTF-8, without the trailing "/" of a folder
  std::string comment;        // UTF-8
  bool isDirectory = false;
  CalendarTime time;
  uint32_t group = kNoGroup;  // kNoGroup: an entry without data (empty file or folder at the end)
  uint64_t offsetInGroup = 0; // first byte of this entry in the group's unpacked stream
};

struct Catalog {
  std::vector<CatalogEntry> entries;
  std::vector<DataGroup> groups;
};

// Reads the whole archive. Answers E_SUCCESS and fills *catalog, or a WCX error code:
// E_UNKNOWN_FORMAT without the "LZX" signature, E_BAD_ARCHIVE for a header checksum that
// fails, a header or data area that runs past the end, or members of a merged group whose
// data never comes; E_TOO_MANY_FILES beyond kMaxEntries; E_EREAD when reading fails.
int ReadCatalog(ByteSource& source, Catalog* catalog);

}  // namespace velmor::lzx
