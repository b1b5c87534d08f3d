/*
 * Decodes the fixed-layout parts of an entry header and turns its raw fields into values for the
 * caller. The sizes and CRCs are little-endian and the date is big-endian. A header is verified by
 * recomputing its CRC with the stored CRC field zeroed. The packed date becomes a calendar time
 * and then local Unix seconds. The protection bits become Windows attributes, and Latin-1 text
 * becomes UTF-8.
 */
#include "lzx_format.h"

#include <array>
#include <ctime>

#include <zlib.h>

namespace velmor::lzx {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The four CRC bytes at 26..29 are read by ParseEntryHeader and zeroed by ComputeHeaderCrc.
constexpr size_t kHeaderCrcOffset = 26;

// Amiga protection bits (set = allowed).
constexpr uint8_t kProtWrite = 0x02;
constexpr uint8_t kProtArchived = 0x10;
constexpr uint8_t kProtHidden = 0x20;

// Windows attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

}  // namespace

bool IsInfoHeader(std::span<const uint8_t, kInfoHeaderSize> bytes) {
  return bytes[0] == 'L' && bytes[1] == 'Z' && bytes[2] == 'X';
}

// Bytes 1, 13, 16 and 17 of the header are not read into any field.
EntryHeader ParseEntryHeader(std::span<const uint8_t, kEntryHeaderSize> b) {
  EntryHeader h;
  h.protection = b[0];
  h.unpackedSize = Le32(&b[2]);
  h.packedSize = Le32(&b[6]);
  h.machine = b[10];
  h.packMode = b[11];
  h.flags = b[12];
  h.commentLength = b[14];
  h.extractVersion = b[15];
  h.date = Be32(&b[18]);
  h.dataCrc = Le32(&b[22]);
  h.headerCrc = Le32(&b[kHeaderCrcOffset]);
  h.nameLength = b[30];
  return h;
}

uint32_t ComputeHeaderCrc(std::span<const uint8_t, kEntryHeaderSize> bytes, std::span<const uint8_t> name,
                          std::span<const uint8_t> comment) {
  // The checksum is computed on a copy, so the caller's bytes keep the stored CRC for comparison.
  std::array<uint8_t, kEntryHeaderSize> copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  for (size_t i = 0; i < 4; ++i) copy[kHeaderCrcOffset + i] = 0;
  uint32_t crc = Crc32(0, copy);
  crc = Crc32(crc, name);
  return Crc32(crc, comment);
}

uint16_t DecodeYear(unsigned sixBits) {
  // Example: 60 is not below 58, so it gives 1942 + 60 = 2002; 5 is below 8, so it gives 2006 + 5
  // = 2011.
  const unsigned y = sixBits & 63u;
  if (y < 8) return static_cast<uint16_t>(2006 + y);
  if (y < 30) return static_cast<uint16_t>(1970 + y);
  if (y < 58) return static_cast<uint16_t>(1976 + y);
  return static_cast<uint16_t>(1942 + y);
}

CalendarTime DecodeDate(uint32_t packed) {
  const unsigned day = (packed >> 27) & 31u;
  const unsigned month = (packed >> 23) & 15u;
  const unsigned year = (packed >> 17) & 63u;
  const unsigned hour = (packed >> 12) & 31u;
  const unsigned minute = (packed >> 6) & 63u;
  const unsigned second = packed & 63u;
  // The month is stored 0-based, so 12..15 are refused. The empty result has year 0, which
  // LocalUnixTime turns into 0.
  if (day == 0 || month > 11 || hour > 23 || minute > 59 || second > 59) return {};
  CalendarTime t;
  t.year = DecodeYear(year);
  t.month = static_cast<uint8_t>(month + 1);
  t.day = static_cast<uint8_t>(day);
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  return t;
}

int64_t LocalUnixTime(const CalendarTime& time) {
  if (time.year == 0) return 0;
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  tm.tm_isdst = -1;  // let the zone rules decide summer time
  const std::time_t t = std::mktime(&tm);
  // A time mktime cannot represent reads as 0, the same as an invalid date.
  return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

uint8_t WindowsAttributes(uint8_t protection, bool isDirectory) {
  uint8_t attr = 0;
  if (isDirectory) attr |= kAttrDirectory;
  // Amiga bits mean "allowed" when set, so a clear write bit makes the entry read-only. A clear
  // archived bit sets the archive attribute, but only for files.
  if (!(protection & kProtWrite)) attr |= kAttrReadOnly;
  if (protection & kProtHidden) attr |= kAttrHidden;
  if (!isDirectory && !(protection & kProtArchived)) attr |= kAttrArchive;
  return attr;
}

std::string Latin1ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const uint8_t c : bytes) {
    if (c == 0) {
      // U+FFFD as its three UTF-8 bytes.
      out += "\xEF\xBF\xBD";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Bytes 0x80..0xFF become two bytes. Example: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Step back over continuation bytes so that no character is split.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  // zlib takes the length as uInt: feed large spans in pieces.
  while (!bytes.empty()) {
    // Pieces of at most 2^30 bytes always fit zlib's uInt length.
    const size_t n = bytes.size() > (1u << 30) ? (1u << 30) : bytes.size();
    crc = static_cast<uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(n)));
    bytes = bytes.subspan(n);
  }
  return crc;
}

}  // namespace velmor::lzx
