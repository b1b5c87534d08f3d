#pragma once
// Builds small LZX archives of stored entries for the cases the samples do not cover
// (hostile names, Latin-1 names, protection bits, damaged data).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace velmor::test::lzx {

// One stored entry; the setters change what its header states.
struct FixtureEntry {
  explicit FixtureEntry(std::string storedName, std::string content = "")
      : name(std::move(storedName)), data(std::move(content)) {}

  FixtureEntry& Comment(std::string text) { comment = std::move(text); return *this; }
  FixtureEntry& Protection(uint8_t bits) { protection = bits; return *this; }
  FixtureEntry& Date(uint32_t packedDate) { date = packedDate; return *this; }
  FixtureEntry& PackMode(uint8_t mode) { packMode = mode; return *this; }
  FixtureEntry& StatedCrc(uint32_t value) { crc = value; return *this; }
  FixtureEntry& StatedPacked(uint32_t value) { packed = value; return *this; }
  FixtureEntry& StatedUnpacked(uint32_t value) { unpacked = value; return *this; }
  FixtureEntry& WithoutData() { writeData = false; return *this; }
  // Writes these bytes as the entry's packed data (and states their size) in place of data.
  FixtureEntry& PackedBytes(std::string bytes) { packedData = std::move(bytes); return *this; }

  std::string name;               // stored bytes (Latin-1)
  std::string data;               // stored unpacked
  std::string comment;
  uint8_t protection = 0x0f;      // rwed
  uint32_t date = 0x40a8e561;     // 8 Feb 1990 14:21:33
  uint8_t packMode = 0;
  std::optional<uint32_t> crc;    // the data CRC to state (default: the right one)
  std::optional<uint32_t> packed; // the packed size to state (default: data size)
  std::optional<uint32_t> unpacked;
  bool writeData = true;
  std::optional<std::string> packedData;
};

inline void PutLe32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}

inline std::string BuildLzx(const std::vector<FixtureEntry>& entries) {
  std::string out("LZX\x00\x0c\x00\x0a\x04\x00\x00", 10);
  for (const FixtureEntry& e : entries) {
    std::string h(31, '\0');
    h[0] = static_cast<char>(e.protection);
    PutLe32(&h, 2, e.unpacked.value_or(static_cast<uint32_t>(e.data.size())));
    const std::string& stored = e.packedData ? *e.packedData : e.data;
    PutLe32(&h, 6, e.packed.value_or(static_cast<uint32_t>(stored.size())));
    h[10] = 10;  // Amiga
    h[11] = static_cast<char>(e.packMode);
    h[14] = static_cast<char>(e.comment.size());
    h[15] = 10;
    for (int i = 0; i < 4; ++i) h[18 + i] = static_cast<char>(e.date >> (24 - 8 * i));
    PutLe32(&h, 22, e.crc.value_or(Crc32(e.data)));
    h[30] = static_cast<char>(e.name.size());
    PutLe32(&h, 26, Crc32(h + e.name + e.comment));
    out += h + e.name + e.comment;
    if (e.writeData) out += stored;
  }
  return out;
}

}  // namespace velmor::test::lzx
