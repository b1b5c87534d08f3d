/*
 * Builds the rows of one folder view from the sorted entry list. Entries directly inside the node
 * become file or directory rows. Deeper entries become one implicit folder row per subfolder name.
 * Rows store offsets into the entry's PackedName, so CaptionOf slices that name and the views it
 * returns live only as long as the entries. CellText and Image read rows by their position in
 * FRows.
 */
#include "app/browser/folder_list.h"

#include "app/browser/case_insensitive_text.h"

namespace velmor::browser {

std::string_view TFolderList::CaptionOf(const TListRow& row) const {
  if (row.Kind == TRowKind::Parent) return "..";
  const std::string_view path = FEntries[static_cast<std::size_t>(row.Source)]->PackedName;
  return path.substr(row.CaptionStart, row.CaptionLength);
}

const engine::TJclCompressionItem* TFolderList::EntryOf(const TListRow& row) const {
  // Implicit folder rows carry kNoEntry and give null.
  return row.Data == kNoEntry ? nullptr : FEntries[static_cast<std::size_t>(row.Data)];
}

TRowImage TFolderList::Image(std::size_t row) const {
  return FRows[row].Kind == TRowKind::File ? TRowImage::File : TRowImage::Folder;
}

std::string TFolderList::CellText(std::size_t row, int column, std::string_view thousandsSeparator) const {
  const TListRow& r = FRows[row];
  // Only file rows have cell text; folder and parent rows stay blank.
  if (r.Kind != TRowKind::File) return {};
  const engine::TJclCompressionItem& item = *FEntries[static_cast<std::size_t>(r.Data)];
  const auto size = static_cast<int64_t>(item.FileSize);
  const auto packed = static_cast<int64_t>(item.PackedSize);
  switch (column) {
    case 1: return FormatThousands(size, thousandsSeparator);
    case 2: return FormatThousands(packed, thousandsSeparator);
    // The ratio is shown only when the item has a packed size of its own.
    case 3: return item.OwnPackedSize ? RatioText(size, packed) : std::string();
    case 4: return std::string(EncryptedText(item.Encrypted));
    case 5: return std::string(FolderPartOf(item.PackedName));
    case 6: return CrcText(item.HasCRC, item.CRC);
    default: return {};
  }
}

void FillFolderList(TFolderList& list, EntryList entries, std::string_view nodePath, bool withParentRow) {
  list.FEntries = entries;
  std::vector<TListRow>& rows = list.FRows;
  rows.clear();
  // The parent row is added first, so it stays at the top.
  if (withParentRow) rows.push_back(TListRow{});

  std::string_view prefix = nodePath;
  // One leading slash is dropped here and from each name, so "/docs" and "docs" select the same
  // entries.
  if (!prefix.empty() && prefix.front() == '/') prefix.remove_prefix(1);
  const std::size_t prefixLength = prefix.size();

  for (std::size_t index = 0; index < entries.size(); ++index) {
    const engine::TJclCompressionItem& item = *entries[index];
    std::string_view name = item.PackedName;
    if (name.empty()) continue;
    const std::size_t lead = name.front() == '/' ? 1 : 0;
    name.remove_prefix(lead);
    // A name no longer than the prefix cannot lie below it; this includes the entry equal to the
    // node path.
    if (prefixLength >= name.size()) continue;
    // Byte-exact and case-sensitive, unlike the merging of folder rows below.
    if (prefixLength != 0 && name.compare(0, prefixLength, prefix) != 0) continue;

    const std::string_view rest = name.substr(prefixLength);
    // Counts the dropped leading slash, because CaptionOf slices the original PackedName.
    const auto captionStart = static_cast<uint32_t>(lead + prefixLength);
    const auto entryIndex = static_cast<int32_t>(index);
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
      const std::string_view folder = rest.substr(0, slash);
      // A doubled slash right after the prefix gives an empty folder name, which gets no row.
      if (folder.empty()) continue;
      // A folder merges only with the row just added. For example, "docs/a.png" and "docs/b.png"
      // next to each other become one "docs" row, and the names are compared without regard to
      // case.
      if (!rows.empty() && SameIgnoringCase(list.CaptionOf(rows.back()), folder)) continue;
      // Data is kNoEntry, while Source keeps the first entry's index so the caption can be sliced
      // from its path.
      rows.push_back(TListRow{kNoEntry, entryIndex, captionStart, static_cast<uint32_t>(slash),
                              TRowKind::ImplicitFolder});
    } else {
      // Data and Source are the same index here.
      rows.push_back(TListRow{entryIndex, entryIndex, captionStart, static_cast<uint32_t>(rest.size()),
                              item.Directory() ? TRowKind::DirectoryEntry : TRowKind::File});
    }
  }
}

TFolderList FillFolderList(EntryList entries, std::string_view nodePath, bool withParentRow) {
  TFolderList list;
  FillFolderList(list, entries, nodePath, withParentRow);
  return list;
}

void FillFolderList(TFolderList& list, EntryList entries, const TFolderTree& tree, int32_t node) {
  // The root node gets no ".." row.
  FillFolderList(list, entries, tree.NodePath(node), node != kRootNode);
}

TFolderList FillFolderList(EntryList entries, const TFolderTree& tree, int32_t node) {
  return FillFolderList(entries, tree.NodePath(node), node != kRootNode);
}

}  // namespace velmor::browser
