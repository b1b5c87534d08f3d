#pragma once
// The fixed parts of an Amiga LZX archive: the info header, the entry header, the packed
// date, the protection bits and the Latin-1 texts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmor::lzx {

inline constexpr size_t kInfoHeaderSize = 10;   // "LZX", flags, 6 more bytes
inline constexpr size_t kEntryHeaderSize = 31;  // followed by the name and the comment

inline constexpr uint8_t kPackStored = 0;
inline constexpr uint8_t kPackCompressed = 2;

// The 31 fixed bytes of an entry header, decoded. Sizes and CRCs are little-endian in the
// file, the date is big-endian.
struct EntryHeader {
  uint8_t protection = 0;      // Amiga protection bits, set = allowed
  uint32_t unpackedSize = 0;
  uint32_t packedSize = 0;     // 0 for every member of a merged group but the last
  uint8_t machine = 0;
  uint8_t packMode = 0;
  uint8_t flags = 0;           // bit 0: member of a merged group
  uint8_t commentLength = 0;
  uint8_t extractVersion = 0;
  uint32_t date = 0;           // packed, see DecodeDate
  uint32_t dataCrc = 0;        // CRC-32 of the uncompressed data
  uint32_t headerCrc = 0;      // CRC-32 of header (this field zeroed) + name + comment
  uint8_t nameLength = 0;
};

// True when the info header carries the "LZX" signature.
bool IsInfoHeader(std::span<const uint8_t, kInfoHeaderSize> bytes);

EntryHeader ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> bytes);

// The header checksum as the archive computes it: the 31 bytes with the checksum field set
// to zero, then the name, then the comment.
uint32_t ComputeHeaderCrc(std::span<const uint8_t, kEntryHeaderSize> bytes, std::span<const uint8_t> name,
                          std::span<const uint8_t> comment);

// A date as the Amiga's wall clock recorded it (no time zone). year 0: no valid date.
struct CalendarTime {
  uint16_t year = 0;
  uint8_t month = 0;   // 1..12
  uint8_t day = 0;     // 1..31
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// The 6-bit year of the packed date as a full year. LZX builds count it differently:
//   8..29  -> 1978..1999  (every build: year - 1970)
//   58..63 -> 2000..2005  (original LZX and the Titov patch: two-digit year - 70, modulo 64)
//   30..57 -> 2006..2033  (Titov patch)
//   0..7   -> 2006..2013  (original LZX, whose count wrapped after 2005)
// The Titov patch also writes 0..7 for 2034..2041; a future date is the less likely reading.
uint16_t DecodeYear(unsigned sixBits);

// Unpacks the date (most significant bits first): day 5 bits, month 4 bits (0-based),
// year 6 bits, hour 5 bits, minute 6 bits, second 6 bits. A field out of range (month 13,
// day 0, hour 24, minute or second 60 and above) makes the whole date invalid (all zero).
CalendarTime DecodeDate(uint32_t packed);

// The calendar time read as local time of this machine, as Unix seconds (mktime); 0 for an
// invalid date.
int64_t LocalUnixTime(const CalendarTime& time);

// Windows attributes for the protection bits (see LzxEntryNode.Attributes in unlzx_api.h).
uint8_t WindowsAttributes(uint8_t protection, bool isDirectory);

// Latin-1 to UTF-8. A NUL byte, which a zero-terminated text cannot carry, becomes U+FFFD.
std::string Latin1ToUtf8(std::span<const uint8_t> bytes);

// The longest prefix of a UTF-8 text that fits in maxBytes and ends on a character boundary.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// Standard CRC-32 (zlib's), continued from a previous value (0 to start).
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes);

}  // namespace velmor::lzx
