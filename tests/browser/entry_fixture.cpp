#include "entry_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace velmor::browser::test {

EntryFixture::EntryFixture(std::vector<EntrySpec> specs, bool sort) {
  if (sort) {
    std::stable_sort(specs.begin(), specs.end(),
                     [](const EntrySpec& a, const EntrySpec& b) { return a.Path < b.Path; });
  }
  for (const EntrySpec& spec : specs) {
    auto item = std::make_unique<engine::TJclCompressionItem>();
    item->PackedName = spec.Path;
    item->FileSize = spec.Size;
    item->PackedSize = spec.Packed;
    item->OwnPackedSize = spec.OwnPacked;
    item->Kind = spec.Directory ? engine::TJclCompressionItemKind::ikDirectory
                                : engine::TJclCompressionItemKind::ikFile;
    item->Encrypted = spec.Encrypted;
    item->HasCRC = spec.HasCrc;
    item->CRC = spec.Crc;
    FPointers.push_back(item.get());
    FItems.push_back(std::move(item));
  }
}

int32_t EntryFixture::IndexOf(const std::string& path) const {
  for (std::size_t i = 0; i < FPointers.size(); ++i) {
    if (FPointers[i]->PackedName == path) return static_cast<int32_t>(i);
  }
  throw std::out_of_range("no entry " + path);
}

}  // namespace velmor::browser::test
