// EGG: "EGGA" header with its own fields up to an End marker, then per entry a File record
// with sub-fields up to an End marker followed by its Block records (each: header, End,
// data), an optional archive Comment, and a final End marker.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "archive_parser.h"
#include "byte_cursor.h"
#include "decode_error.h"
#include "egg_volume_header.h"
#include "file_time.h"
#include "format_signatures.h"
#include "name_decoding.h"

namespace velmor::egg {

namespace {

// Field flag bits (the format's documentation counts them from 1).
constexpr uint8_t kFieldLongSize = 0x01;
constexpr uint8_t kTextEncrypted = 0x04;
constexpr uint8_t kTextHasLocale = 0x08;
constexpr uint8_t kNameHasParent = 0x10;

constexpr uint64_t kMaxTextBytes = 64 * 1024;
// A name may hang from an earlier entry's name, so short records can stand for long paths.
// The full paths of all entries together may take this many bytes, plus kNameBytesPerByte for
// each byte of the archive; past that the list ends there, as at damage. Every layer above
// keeps each full path, so this bounds what listing costs to a few times the archive's size.
constexpr uint64_t kNameBytesBase = 1024 * 1024;
constexpr uint64_t kNameBytesPerByte = 8;
constexpr unsigned kCodePageUtf8 = 65001;

struct FieldHeader {
  uint8_t flags = 0;
  uint64_t end = 0;  // position just after the field's data
};

FieldHeader ReadFieldHeader(ByteCursor& cursor) {
  FieldHeader field;
  field.flags = cursor.U8();
  const uint64_t size = (field.flags & kFieldLongSize) ? cursor.U32() : cursor.U16();
  if (size > cursor.Remaining()) ThrowTruncated("EGG field runs past the end of the archive");
  field.end = cursor.Position() + size;
  return field;
}

// Reads a name or comment field's text (after its header). The locale, when present,
// names the code page; otherwise the text is UTF-8.
std::string ReadFieldText(ByteCursor& cursor, const FieldHeader& field, uint32_t* parentId) {
  unsigned codePage = kCodePageUtf8;
  if (field.flags & kTextHasLocale) {
    codePage = cursor.U16();
  }
  if (parentId != nullptr && (field.flags & kNameHasParent)) *parentId = cursor.U32();
  if (cursor.Position() > field.end) ThrowDamaged("EGG text field too short");
  const uint64_t length = field.end - cursor.Position();
  if (length > kMaxTextBytes) {
    if (parentId != nullptr) ThrowDamaged("EGG name too long");
    return {};  // an oversized comment is left out
  }
  const std::string bytes = cursor.Bytes(static_cast<size_t>(length));
  // A stored locale of 0 means the system's code page; with UTF-8 as the default.
  return DecodeStoredText(bytes, codePage);
}

uint32_t EggAttributes(uint8_t stored) {
  uint32_t attrs = stored & (kAttrReadOnly | kAttrHidden | kAttrSystem);
  if (stored & 0x08) attrs |= kAttrReparsePoint;
  if (stored & 0x80) attrs |= kAttrDirectory;
  return attrs;
}

Compression EggCompression(uint8_t method) {
  switch (method) {
    case 0: return Compression::Store;
    case 1: return Compression::Deflate;
    case 2: return Compression::Bzip2;
    case 4: return Compression::Lzma;
    default: return Compression::Unsupported;  // 3 is AZO
  }
}

void ReadEncryption(ByteCursor& cursor, const FieldHeader& field, Encryption& enc) {
  if (cursor.Position() >= field.end) {
    enc.cipher = Cipher::Unsupported;
    return;
  }
  const uint8_t method = cursor.U8();
  const auto fieldLeft = [&] { return field.end - cursor.Position(); };
  switch (method) {
    case 0: {  // ZipCrypto: 12-byte header, u32 CRC
      if (fieldLeft() < 16) ThrowDamaged("EGG ZipCrypto field too short");
      const std::string header = cursor.Bytes(12);
      enc.cipher = Cipher::ZipCrypto;
      enc.header.assign(header.begin(), header.end());
      enc.zipCheckByte = static_cast<uint8_t>(cursor.U32() >> 24);
      break;
    }
    case 1:
    case 2: {  // AES-128 / AES-256: salt, 2-byte verifier, 10-byte authentication code
      const size_t saltSize = method == 1 ? 8 : 16;
      if (fieldLeft() < saltSize + 12) ThrowDamaged("EGG AES field too short");
      const std::string salt = cursor.Bytes(saltSize);
      const std::string verifier = cursor.Bytes(2);
      const std::string auth = cursor.Bytes(10);
      enc.cipher = method == 1 ? Cipher::Aes128 : Cipher::Aes256;
      enc.header.assign(salt.begin(), salt.end());
      std::copy(verifier.begin(), verifier.end(), enc.aesVerifier.begin());
      std::copy(auth.begin(), auth.end(), enc.aesAuthCode.begin());
      break;
    }
    default:  // LEA (5, 6) and anything newer
      enc.cipher = Cipher::Unsupported;
      break;
  }
}

class EggWalker {
 public:
  EggWalker(ByteCursor& cursor, ArchiveListing& listing)
      : cursor_(cursor),
        listing_(listing),
        nameBytesLeft_(kNameBytesBase + kNameBytesPerByte * (cursor.Position() + cursor.Remaining())) {}

  void ReadEntry() {
    ArchiveEntry entry;
    const uint32_t fileId = cursor_.U32();
    entry.unpackedSize = cursor_.U64();
    bool nameFound = false, timeFound = false;
    uint32_t parentId = 0;
    bool hasParent = false;
    std::string storedName;
    for (;;) {
      const uint32_t sig = cursor_.U32();
      if (sig == kEggEnd) break;
      if (sig == kEggFile || sig == kEggBlock) ThrowDamaged("EGG entry fields not terminated");
      const FieldHeader field = ReadFieldHeader(cursor_);
      if (sig == kEggFilename && !nameFound) {
        nameFound = true;
        uint32_t parent = 0;
        storedName = ReadFieldText(cursor_, field, &parent);
        hasParent = (field.flags & kNameHasParent) != 0;
        parentId = parent;
        if (field.flags & kTextEncrypted) entry.unsupported = true;
      } else if (sig == kEggComment && !(field.flags & kTextEncrypted)) {
        entry.comment = ReadFieldText(cursor_, field, nullptr);
      } else if (sig == kEggWindowsInfo && field.end - cursor_.Position() >= 9) {
        entry.fileTime = static_cast<int64_t>(cursor_.U64());
        entry.windowsAttributes = EggAttributes(cursor_.U8());
        timeFound = true;
      } else if (sig == kEggPosixInfo && field.end - cursor_.Position() >= 20) {
        const uint32_t mode = cursor_.U32();
        cursor_.U32();  // uid
        cursor_.U32();  // gid
        const uint64_t seconds = cursor_.U64();
        entry.posixMode = mode;
        if (S_ISDIR(mode)) entry.windowsAttributes |= kAttrDirectory;
        if (!timeFound) entry.fileTime = UnixSecondsToFileTime(static_cast<int64_t>(seconds & INT64_MAX));
      } else if (sig == kEggEncrypt) {
        ReadEncryption(cursor_, field, entry.encryption);
      }
      cursor_.Seek(field.end);
    }

    const bool trailingSlash = NormalizeStoredPath(&storedName);
    if (hasParent) {
      const auto parent = entryById_.find(parentId);
      if (parent != entryById_.end() && !storedName.empty()) {
        const std::string& parentName = listing_.entries[parent->second].name;
        if (parentName.size() + storedName.size() >= kMaxTextBytes) ThrowDamaged("EGG path too long");
        storedName = parentName + "/" + storedName;
      }
    }
    if (storedName.size() > nameBytesLeft_) ThrowDamaged("EGG names longer in total than the archive allows");
    nameBytesLeft_ -= storedName.size();
    entry.name = std::move(storedName);
    if (trailingSlash) entry.windowsAttributes |= kAttrDirectory;
    entry.isDirectory = (entry.windowsAttributes & kAttrDirectory) != 0;
    if (entry.encryption.cipher == Cipher::Unsupported || solid_) entry.unsupported = true;

    // Blocks follow until a record of another kind starts.
    bool dataPresent = true;
    uLong crc = 0;
    bool firstBlock = true;
    while (cursor_.Remaining() >= 4) {
      const uint64_t at = cursor_.Position();
      if (cursor_.U32() != kEggBlock) {
        cursor_.Seek(at);
        break;
      }
      DataBlock block;
      const uint8_t method = cursor_.U8();
      cursor_.U8();  // hint
      block.unpackedSize = cursor_.U32();
      block.packedSize = cursor_.U32();
      block.crc = cursor_.U32();
      if (cursor_.U32() != kEggEnd) ThrowDamaged("EGG block header not terminated");
      block.compression = EggCompression(method);
      block.offset = cursor_.Position();
      if (firstBlock) entry.method = method;
      if (block.compression == Compression::Unsupported) entry.unsupported = true;
      crc = firstBlock ? block.crc : crc32_combine(crc, block.crc, static_cast<z_off_t>(block.unpackedSize));
      firstBlock = false;
      entry.packedSize += block.packedSize;
      entry.blocks.push_back(block);
      if (block.packedSize > cursor_.Remaining()) {
        dataPresent = false;
        break;
      }
      cursor_.Skip(block.packedSize);
    }
    entry.crc = static_cast<uint32_t>(crc);
    listing_.entries.push_back(std::move(entry));
    entryById_[fileId] = listing_.entries.size() - 1;
    if (!dataPresent) ThrowTruncated("EGG entry data cut short");
  }

  void Walk(bool solid) {
    solid_ = solid;
    for (;;) {
      if (cursor_.Remaining() < 4) {
        listing_.end = ListingEnd::Truncated;  // no end marker
        return;
      }
      const uint32_t sig = cursor_.U32();
      if (sig == kEggEnd) return;
      if (sig == kEggFile) {
        ReadEntry();
      } else if (sig == kEggComment) {
        const FieldHeader field = ReadFieldHeader(cursor_);
        if (!(field.flags & kTextEncrypted)) listing_.comment = ReadFieldText(cursor_, field, nullptr);
        cursor_.Seek(field.end);
      } else if (sig == kEggDummy) {
        cursor_.Seek(ReadFieldHeader(cursor_).end);
      } else {
        listing_.end = ListingEnd::Damaged;
        return;
      }
    }
  }

 private:
  ByteCursor& cursor_;
  ArchiveListing& listing_;
  bool solid_ = false;
  uint64_t nameBytesLeft_;
  std::unordered_map<uint32_t, size_t> entryById_;  // file ID -> position in the entry list
};

}  // namespace

ArchiveListing ParseEgg(ByteSource& source) {
  ByteCursor cursor(source, 0);
  ArchiveListing listing;
  listing.kind = ArchiveKind::Egg;
  // A broken archive header is an error; damage after it ends the list early.
  const EggVolumeHeader header = ReadEggVolumeHeader(cursor);
  EggWalker walker(cursor, listing);
  try {
    walker.Walk(header.solid);
  } catch (const TruncatedError&) {
    listing.end = ListingEnd::Truncated;
  } catch (const DecodeError& e) {
    if (e.outcome() != Outcome::Damaged) throw;
    listing.end = ListingEnd::Damaged;
  }
  return listing;
}

}  // namespace velmor::egg
