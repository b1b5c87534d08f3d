#include "lzx_catalog.h"

#include <array>

#include "unlzx_api.h"

namespace velmor::lzx {
namespace {

// A header region of the archive that must lie fully inside the file.
bool Fits(const ByteSource& source, uint64_t offset, uint64_t length) {
  return offset <= source.Size() && length <= source.Size() - offset;
}

// Turns the stored name into the listed path: Latin-1 to UTF-8, and a folder's trailing
// "/" removed (the directory attribute says what it is).
void SetPath(std::span<const uint8_t> name, CatalogEntry* entry) {
  size_t length = name.size();
  while (length > 0 && name[length - 1] == '/') --length;
  entry->isDirectory = length != name.size();
  entry->path = Latin1ToUtf8(name.first(length));
}

}  // namespace

int ReadCatalog(ByteSource& source, Catalog* catalog) {
  catalog->entries.clear();
  catalog->groups.clear();

  std::array<uint8_t, kInfoHeaderSize> info{};
  if (source.Size() < kInfoHeaderSize) {
    // Too short for the info header: a cut LZX archive if the signature is there.
    const size_t n = static_cast<size_t>(source.Size());
    if (!source.ReadAt(0, std::span<uint8_t>(info.data(), n))) return E_EREAD;
    return n >= 3 && IsInfoHeader(info) ? E_BAD_ARCHIVE : E_UNKNOWN_FORMAT;
  }
  if (!source.ReadAt(0, info)) return E_EREAD;
  if (!IsInfoHeader(info)) return E_UNKNOWN_FORMAT;

  uint64_t offset = kInfoHeaderSize;
  size_t firstPendingMember = 0;  // first entry not yet given a group
  std::array<uint8_t, kEntryHeaderSize> raw{};
  std::array<uint8_t, 2 * 255> texts{};  // the name, then the comment

  while (offset < source.Size()) {
    if (catalog->entries.size() >= kMaxEntries) return E_TOO_MANY_FILES;
    if (!Fits(source, offset, kEntryHeaderSize)) return E_BAD_ARCHIVE;
    if (!source.ReadAt(offset, raw)) return E_EREAD;
    const EntryHeader header = ParseEntryHeader(raw);
    offset += kEntryHeaderSize;

    const size_t textLength = size_t{header.nameLength} + header.commentLength;
    if (!Fits(source, offset, textLength)) return E_BAD_ARCHIVE;
    if (!source.ReadAt(offset, std::span<uint8_t>(texts.data(), textLength))) return E_EREAD;
    const std::span<const uint8_t> nameBytes(texts.data(), header.nameLength);
    const std::span<const uint8_t> commentBytes(texts.data() + header.nameLength, header.commentLength);
    offset += textLength;
    if (ComputeHeaderCrc(raw, nameBytes, commentBytes) != header.headerCrc) return E_BAD_ARCHIVE;

    CatalogEntry entry;
    entry.header = header;
    SetPath(nameBytes, &entry);
    entry.comment = Latin1ToUtf8(commentBytes);
    entry.time = DecodeDate(header.date);
    catalog->entries.push_back(std::move(entry));

    if (header.packedSize == 0) continue;  // a member whose data follows a later header

    // This header closes a group: every entry since the previous group shares its data.
    if (!Fits(source, offset, header.packedSize)) return E_BAD_ARCHIVE;
    DataGroup group;
    group.dataOffset = offset;
    group.packedSize = header.packedSize;
    group.packMode = header.packMode;
    const auto groupIndex = static_cast<uint32_t>(catalog->groups.size());
    for (size_t i = firstPendingMember; i < catalog->entries.size(); ++i) {
      CatalogEntry& member = catalog->entries[i];
      member.group = groupIndex;
      member.offsetInGroup = group.unpackedTotal;
      group.unpackedTotal += member.header.unpackedSize;
    }
    catalog->groups.push_back(group);
    firstPendingMember = catalog->entries.size();
    offset += header.packedSize;
  }
  // Members still waiting for their group's data at the end: the archive was cut.
  for (size_t i = firstPendingMember; i < catalog->entries.size(); ++i) {
    if (catalog->entries[i].header.unpackedSize > 0) return E_BAD_ARCHIVE;
  }
  return E_SUCCESS;
}

}  // namespace velmor::lzx
