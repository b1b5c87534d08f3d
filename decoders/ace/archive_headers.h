#pragma once
// Parsing of ACE block headers. Every header starts with a 16-bit CRC and a 16-bit size,
// then the type and 16-bit flags; the size bounds everything read, so a header never
// makes the parser read or allocate more than 64 KiB.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoders/ace/volume_source.h"

namespace velmor::ace {

namespace header_flag {
constexpr uint16_t kAddSize = 0x0001;
constexpr uint16_t kComment = 0x0002;
constexpr uint16_t k64Bit = 0x0004;
constexpr uint16_t kAdvert = 0x1000;       // main header
constexpr uint16_t kMultiVolume = 0x0800;  // main header
constexpr uint16_t kNtSecurity = 0x0400;   // file header
constexpr uint16_t kContinuedFromPrevious = 0x1000;
constexpr uint16_t kContinuesInNext = 0x2000;
constexpr uint16_t kEncrypted = 0x4000;
constexpr uint16_t kSolid = 0x8000;
}  // namespace header_flag

enum class HeaderType : uint8_t { Main = 0, File32 = 1, Recovery32 = 2, File64 = 3 };

struct MainHeader {
  uint16_t flags = 0;
  uint8_t versionExtract = 0;
  uint8_t versionCreated = 0;
  uint8_t host = 0;
  uint8_t volumeNumber = 0;
  uint32_t time = 0;
  std::string advert;
  std::vector<uint8_t> packedComment;
  uint64_t end = 0;  // offset of the first byte after the header
};

struct FileHeader {
  uint16_t flags = 0;
  uint64_t packedSize = 0;
  uint64_t originalSize = 0;
  uint32_t time = 0;
  uint32_t attributes = 0;
  uint32_t crc = 0;
  uint8_t method = 0;
  uint8_t quality = 0;
  uint16_t params = 0;
  std::string rawName;  // as stored (OEM code page, '\' separators)
  std::vector<uint8_t> packedComment;
  uint64_t dataOffset = 0;  // the packed data follows the header
};

// One header read from a volume: its type, flags and raw body (type onwards).
struct RawHeader {
  uint8_t type = 0;
  uint16_t flags = 0;
  std::vector<uint8_t> body;  // from the type byte to the end of the header
  uint64_t end = 0;           // offset after the header
};

// Reads the header at offset. Throws AceError(Truncated) when the volume ends inside it
// and AceError(Damaged) when its CRC does not match.
RawHeader ReadRawHeader(const VolumeData& volume, uint64_t offset);

MainHeader ParseMainHeader(const RawHeader& raw);
FileHeader ParseFileHeader(const RawHeader& raw);
// Size of the data that follows a header of another type (recovery records), 0 if none.
uint64_t ParseAddSize(const RawHeader& raw);

// Looks for the main header within the first searchLimit bytes ("**ACE**" 7 bytes into
// it). Answers nullopt when there is none.
std::optional<MainHeader> FindMainHeader(const VolumeData& volume, uint64_t searchLimit);

}  // namespace velmor::ace
