#pragma once
// One archive entry as the parsers find it, with everything extraction needs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::egg {

enum class ArchiveKind { Alz, Egg };

enum class Compression : uint8_t { Store, Deflate, Bzip2, Lzma, AlzBzip2, Unsupported };

enum class Cipher : uint8_t { None, ZipCrypto, Aes128, Aes256, Unsupported };

// One run of stored data: EGG files have one or more blocks, ALZ files exactly one.
struct DataBlock {
  Compression compression = Compression::Store;
  uint64_t offset = 0;  // position of the (encrypted, compressed) data in the archive stream
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint32_t crc = 0;  // CRC-32 of this block's uncompressed data
};

struct Encryption {
  Cipher cipher = Cipher::None;
  // ZipCrypto: the 12-byte header. AES: the salt (8 or 16 bytes).
  std::vector<uint8_t> header;
  uint8_t zipCheckByte = 0;                 // ZipCrypto: expected last decrypted header byte
  std::array<uint8_t, 2> aesVerifier{};     // AES: password verification value
  std::array<uint8_t, 10> aesAuthCode{};    // AES: first 10 bytes of HMAC-SHA1(ciphertext)
};

struct ArchiveEntry {
  std::string name;     // UTF-8, "/" separated, no trailing "/"
  std::string comment;  // UTF-8
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint32_t windowsAttributes = 0;
  uint32_t crc = 0;
  uint32_t method = 0;       // the format's own method number, for display
  int64_t fileTime = 0;      // FILETIME
  bool isDirectory = false;
  std::optional<uint32_t> posixMode;
  Encryption encryption;
  std::vector<DataBlock> blocks;
  // Set when the data cannot be decoded by this library (solid EGG, AZO, LEA...).
  bool unsupported = false;
};

// How the walk over the entry records ended.
enum class ListingEnd : uint8_t {
  Complete,   // at the archive's end marker or trailer
  Truncated,  // the input ended first: the archive was cut short, or a volume of the set is missing
  Damaged,    // at a record that cannot be read, or where the names passed the parser's budget
};

struct ArchiveListing {
  ArchiveKind kind = ArchiveKind::Egg;
  std::vector<ArchiveEntry> entries;
  std::string comment;  // archive comment, UTF-8
  ListingEnd end = ListingEnd::Complete;  // entries after a Truncated or Damaged end are missing
  bool complete() const { return end == ListingEnd::Complete; }
};

inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrReparsePoint = 0x400;

}  // namespace velmor::egg
