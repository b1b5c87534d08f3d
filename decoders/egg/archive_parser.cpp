/*
 * Tells ALZ from EGG by the archive's first four bytes, read as a little-endian signature, and
 * hands the source to the matching parser. A source shorter than four bytes, or one with another
 * signature, is rejected as a type mismatch.
 */
#include "archive_parser.h"

#include <array>

#include "byte_cursor.h"
#include "decode_error.h"
#include "format_signatures.h"

namespace velmor::egg {

std::optional<ArchiveKind> DetectArchiveKind(ByteSource& source) {
  std::array<uint8_t, 4> head{};
  if (source.ReadAt(0, head) < head.size()) return std::nullopt;
  const uint32_t sig = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                       (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
  if (sig == kAlzArchive) return ArchiveKind::Alz;
  if (sig == kEggArchive) return ArchiveKind::Egg;
  return std::nullopt;
}

ArchiveListing ParseArchive(ByteSource& source) {
  const auto kind = DetectArchiveKind(source);
  if (!kind) throw DecodeError(Outcome::TypeMismatch, "not an EGG or ALZ archive");
  return *kind == ArchiveKind::Alz ? ParseAlz(source) : ParseEgg(source);
}

}  // namespace velmor::egg
