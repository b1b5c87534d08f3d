#pragma once
// A small entry list as the session hands it to the browser: entries owned here, sorted by
// path, and a list of pointers in that order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/entry_list.h"

namespace velmor::browser::test {

struct EntrySpec {
  std::string Path;
  uint64_t Size = 0;
  uint64_t Packed = 0;
  bool Directory = false;
  bool Encrypted = false;
  bool HasCrc = false;
  uint32_t Crc = 0;
  bool OwnPacked = true;  // Packed is the entry's own (not a shared block's, not a tar header's)
};

inline EntrySpec File(std::string path, uint64_t size = 0, uint64_t packed = 0) {
  return EntrySpec{std::move(path), size, packed};
}
inline EntrySpec Dir(std::string path) {
  EntrySpec spec{std::move(path)};
  spec.Directory = true;
  return spec;
}

class EntryFixture {
 public:
  // Sorted by path in byte order, which is the session's code-unit order for the texts used
  // in these tests (ASCII and Hangul).
  explicit EntryFixture(std::vector<EntrySpec> specs, bool sort = true);

  EntryList Entries() const { return FPointers; }
  // Index of the entry with this path in the sorted list.
  int32_t IndexOf(const std::string& path) const;

 private:
  std::vector<std::unique_ptr<engine::TJclCompressionItem>> FItems;
  std::vector<const engine::TJclCompressionItem*> FPointers;
};

}  // namespace velmor::browser::test
