#pragma once
// Builds small ZIP archives byte for byte (stored entries), so that tests control exactly what
// is stored: raw name bytes without the UTF-8 flag, hostile paths, Unix modes, links.
#include <cstdint>
#include <string>
#include <vector>

namespace velmor::test {

struct ZipEntrySpec {
  std::string name;          // raw bytes as stored
  std::string data;          // stored uncompressed
  bool utf8Flag = false;     // general-purpose bit 11
  uint32_t unixMode = 0;     // when set, stored as made-by Unix with this st_mode
};

std::string BuildZip(const std::vector<ZipEntrySpec>& entries);

}  // namespace velmor::test
