/*
 * Parses the fixed opening of an EGG volume and walks its header fields up to the End marker,
 * recording the Split chain IDs and the Solid flag. ReadEggVolumeHeaderOf does the same for a file
 * on disk by reading at most its first 64 KiB into memory, and answers nullopt for any
 * DecodeError.
 */
#include "egg_volume_header.h"

#include <algorithm>
#include <memory>

#include "decode_error.h"
#include "format_signatures.h"

namespace velmor::egg {

namespace {
// Bounds the field loop so a header made of endless small fields cannot run on; the check comes
// before each signature is read, so up to 4097 signatures may be read.
constexpr unsigned kMaxHeaderFields = 4096;
}

EggVolumeHeader ReadEggVolumeHeader(ByteCursor& cursor) {
  if (cursor.U32() != kEggArchive) throw DecodeError(Outcome::TypeMismatch, "not an EGG archive");
  EggVolumeHeader header;
  cursor.U16();  // version
  header.headerId = cursor.U32();
  cursor.U32();  // reserved
  for (unsigned fields = 0;; ++fields) {
    if (fields > kMaxHeaderFields) ThrowDamaged("EGG header has too many fields");
    const uint32_t sig = cursor.U32();
    if (sig == kEggEnd) break;
    // A File or Block signature here means the End marker was lost, so the header is refused
    // rather than taken to include entry records.
    if (sig == kEggFile || sig == kEggBlock) ThrowDamaged("EGG header not terminated");
    const uint8_t flags = cursor.U8();
    const uint64_t size = (flags & 0x01) ? cursor.U32() : cursor.U16();
    if (size > cursor.Remaining()) ThrowDamaged("EGG header field runs past the end");
    const uint64_t end = cursor.Position() + size;
    // A Split field shorter than 8 bytes is skipped whole, and split stays false.
    if (sig == kEggSplit && size >= 8) {
      header.split = true;
      header.previousId = cursor.U32();
      header.nextId = cursor.U32();
    } else if (sig == kEggSolid) {
      header.solid = true;
    }
    cursor.Seek(end);
  }
  // Every volume after the first in a split set contributes only the bytes from here on.
  header.dataStart = cursor.Position();
  return header;
}

std::optional<EggVolumeHeader> ReadEggVolumeHeaderOf(const std::filesystem::path& file) {
  try {
    const uint64_t size = FileSizeOrZero(file);
    // The header's fields are small; 64 KiB holds any real one.
    const std::vector<uint8_t> bytes = ReadFileRegion(file, 0, static_cast<size_t>(std::min<uint64_t>(size, 64 * 1024)));
    MemorySource source(bytes);
    ByteCursor cursor(source, 0);
    return ReadEggVolumeHeader(cursor);
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace velmor::egg
