// ALZ: an 8-byte archive header, then one "BLZ\1" record per entry followed by its data,
// an optional "ELZ\1" comment section, and a 16-byte trailer "CLZ\1", u32 comment-section
// size, u32, "CLZ\2".
#include <array>
#include <optional>

#include "archive_parser.h"
#include "byte_cursor.h"
#include "decode_error.h"
#include "file_time.h"
#include "format_signatures.h"
#include "name_decoding.h"

namespace velmor::egg {

namespace {

constexpr uint32_t kArchiveComment = 0xFFFFFFFF;
constexpr uint8_t kDescriptorEncrypted = 0x01;
constexpr uint8_t kDescriptorDataDescriptor = 0x08;
constexpr size_t kZipCryptoHeaderSize = 12;

// Little-endian, like every ALZ field; callers pass a vector that holds four bytes at that
// position.
uint32_t LoadU32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The comment-section size recorded in the final trailer; nullopt when the trailer is not
// there (the archive was cut short).
std::optional<uint32_t> TrailerCommentSize(ByteSource& source) {
  // 24 bytes is the 8-byte header plus the 16-byte trailer, the least an archive with a trailer
  // can hold.
  if (source.Size() < 24) return std::nullopt;
  std::vector<uint8_t> tail(16);
  if (source.ReadAt(source.Size() - 16, tail) != 16) return std::nullopt;
  // Both end signatures must match before the size field is believed.
  if (LoadU32(tail, 0) != kAlzEnd || LoadU32(tail, 12) != kAlzLastEnd) return std::nullopt;
  return LoadU32(tail, 4);
}

Compression AlzCompression(uint8_t method) {
  switch (method) {
    case 0: return Compression::Store;
    case 1: return Compression::AlzBzip2;
    case 2: return Compression::Deflate;
    default: return Compression::Unsupported;
  }
}

uint32_t AlzAttributes(uint8_t stored) {
  // Only the DOS attribute bits are kept, and stored bit 0x40 maps to the reparse-point attribute.
  uint32_t attrs = stored & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive);
  if (stored & 0x40) attrs |= kAttrReparsePoint;
  return attrs;
}

// Reads one entry record (after its signature). Answers false when the entry's data runs
// past the end of the archive: the entry is still listed, and the walk stops.
bool ReadEntry(ByteCursor& cursor, ArchiveListing& listing) {
  const uint16_t nameLength = cursor.U16();
  const uint8_t attributes = cursor.U8();
  const uint32_t dosTime = cursor.U32();
  const uint8_t descriptor = cursor.U8();
  cursor.U8();  // unused
  // The descriptor's high nibble is the byte width of the two size fields. Width 0 means the
  // record has no method, CRC or sizes, so packedSize stays 0 and nothing is skipped.
  const unsigned width = descriptor >> 4;
  if (width != 0 && width != 1 && width != 2 && width != 4 && width != 8) {
    ThrowDamaged("invalid size width in an ALZ entry");
  }
  ArchiveEntry entry;
  uint8_t method = 0;
  if (width != 0) {
    method = cursor.U8();
    cursor.U8();  // unused
    entry.crc = cursor.U32();
    entry.packedSize = cursor.UnsignedOfWidth(width);
    entry.unpackedSize = cursor.UnsignedOfWidth(width);
  }
  std::string name = cursor.Bytes(nameLength);
  const bool trailingSlash = NormalizeStoredPath(&name);
  // A trailing slash marks a directory even when the attribute bit is clear.
  entry.name = DecodeStoredText(name, 0);
  entry.windowsAttributes = AlzAttributes(attributes);
  entry.isDirectory = trailingSlash || (attributes & kAttrDirectory) != 0;
  if (entry.isDirectory) entry.windowsAttributes |= kAttrDirectory;
  entry.fileTime = DosTimeToFileTime(dosTime);
  entry.method = method;

  if (width != 0) {
    if (descriptor & kDescriptorEncrypted) {
      const std::string header = cursor.Bytes(kZipCryptoHeaderSize);
      entry.encryption.cipher = Cipher::ZipCrypto;
      entry.encryption.header.assign(header.begin(), header.end());
      // With the data-descriptor flag, the check byte is bits 8 to 15 of the DOS time; otherwise
      // it is the top byte of the CRC.
      entry.encryption.zipCheckByte = (descriptor & kDescriptorDataDescriptor)
                                          ? static_cast<uint8_t>(dosTime >> 8)
                                          : static_cast<uint8_t>(entry.crc >> 24);
    }
    DataBlock block;
    block.compression = AlzCompression(method);
    // The block offset is taken after the ZipCrypto header, when one was read.
    block.offset = cursor.Position();
    block.packedSize = entry.packedSize;
    block.unpackedSize = entry.unpackedSize;
    block.crc = entry.crc;
    entry.unsupported = block.compression == Compression::Unsupported;
    entry.blocks.push_back(block);
  }
  // The data is skipped only when all of it is present. Otherwise the entry is still listed, and
  // the false result ends the walk as Truncated.
  const bool dataPresent = entry.packedSize <= cursor.Remaining();
  if (dataPresent) cursor.Skip(entry.packedSize);
  listing.entries.push_back(std::move(entry));
  return dataPresent;
}

// The comment section: {u32 entry index or 0xFFFFFFFF, u16 length, text} repeated.
void ReadComments(ByteCursor& cursor, uint64_t end, ArchiveListing& listing) {
  // Each comment needs at least the 6-byte index and length. A shorter remainder before end is
  // left unread, and the caller seeks past it.
  while (cursor.Position() + 6 <= end) {
    const uint32_t index = cursor.U32();
    const uint16_t length = cursor.U16();
    if (cursor.Position() + length > end) ThrowDamaged("ALZ comment runs past its section");
    std::string text = DecodeStoredText(cursor.Bytes(length), 0);
    if (index == kArchiveComment) {
      listing.comment = std::move(text);
    } else if (index < listing.entries.size()) {
      listing.entries[index].comment = std::move(text);
    }
  }
}

}  // namespace

ArchiveListing ParseAlz(ByteSource& source) {
  ByteCursor cursor(source, 0);
  // The 8-byte header is the signature, a version and a volume number; neither number is checked.
  if (cursor.U32() != kAlzArchive) throw DecodeError(Outcome::TypeMismatch, "not an ALZ archive");
  cursor.U16();  // version
  cursor.U16();  // volume number
  ArchiveListing listing;
  listing.kind = ArchiveKind::Alz;
  // The trailer is read from the end of the source before the walk, because the comment section
  // carries no size of its own.
  const std::optional<uint32_t> trailerCommentSize = TrailerCommentSize(source);
  const uint32_t commentSize = trailerCommentSize.value_or(0);
  try {
    for (;;) {
      // Fewer than four bytes left means the trailer was never reached.
      if (cursor.Remaining() < 4) {
        listing.end = ListingEnd::Truncated;  // no trailer
        break;
      }
      const uint64_t recordStart = cursor.Position();
      const uint32_t sig = cursor.U32();
      if (sig == kAlzFile) {
        if (!ReadEntry(cursor, listing)) {
          listing.end = ListingEnd::Truncated;
          break;
        }
      } else if (sig == kAlzComments) {
        // The section's size (signature included) is known only from the trailer.
        if (commentSize <= 4 || commentSize > cursor.Remaining() + 4) {
          // A trailer that is present but gives an impossible size means damage; no trailer means
          // the archive was cut.
          listing.end = trailerCommentSize ? ListingEnd::Damaged : ListingEnd::Truncated;
          break;
        }
        const uint64_t end = recordStart + commentSize;
        ReadComments(cursor, end, listing);
        cursor.Seek(end);
      } else if (sig == kAlzEnd || sig == kAlzLastEnd || sig == kAlzMoreEnd) {
        // Any end signature finishes the walk, with end left at Complete.
        break;
      } else {
        listing.end = ListingEnd::Damaged;
        break;
      }
    }
  } catch (const TruncatedError&) {
    listing.end = ListingEnd::Truncated;
  } catch (const DecodeError& e) {
    // Only damage ends the list quietly; errors with any other outcome still reach the caller.
    if (e.outcome() != Outcome::Damaged) throw;
    listing.end = ListingEnd::Damaged;
  }
  return listing;
}

}  // namespace velmor::egg
