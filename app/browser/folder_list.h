#pragma once
// The rows of one folder's list. A row keeps no text of its own: its caption is a slice of
// an entry's path and its cells are formatted when asked for, so a folder of many entries
// costs a few bytes per row and nothing is copied from the entry list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/cell_text.h"
#include "app/browser/entry_list.h"
#include "app/browser/folder_tree.h"

namespace velmor::browser {

class TListSortState;
class TNameFilter;

enum class TRowKind : uint8_t {
  Parent,          // ".." : no cells
  ImplicitFolder,  // a folder that exists only as a prefix of other entries' paths
  DirectoryEntry,  // an entry that is a directory
  File,            // any other entry
};

// Which image a row shows: the folder icon, or the icon of the file's type.
enum class TRowImage : uint8_t { Folder, File };

// Number of cells of a row that has cells (columns 1 to 6).
inline constexpr int kCellCount = 6;

struct TListRow {
  int32_t Data = kNoEntry;    // entry index, or kNoEntry for ".." and implicit folders
  int32_t Source = kNoEntry;  // entry whose path holds the caption (kNoEntry for "..")
  uint32_t CaptionStart = 0;  // caption = Source's path [CaptionStart, CaptionStart + CaptionLength)
  uint32_t CaptionLength = 0;
  TRowKind Kind = TRowKind::Parent;
};

class TFolderList {
 public:
  TFolderList() = default;

  // The entries the rows refer to; the list must not outlive them.
  EntryList Entries() const { return FEntries; }
  std::span<const TListRow> Rows() const { return FRows; }
  std::size_t RowCount() const { return FRows.size(); }
  const TListRow& Row(std::size_t row) const { return FRows[row]; }

  std::string_view Caption(std::size_t row) const { return CaptionOf(FRows[row]); }
  std::string_view CaptionOf(const TListRow& row) const;
  // The entry a row stands for, or nullptr for ".." and implicit folders.
  const engine::TJclCompressionItem* EntryOf(const TListRow& row) const;
  TRowImage Image(std::size_t row) const;
  // False only for "..".
  bool HasCells(std::size_t row) const { return FRows[row].Kind != TRowKind::Parent; }

  // The text of cell column (1 to 6) as the list shows it: sizes with the locale's thousands
  // separator, ratio (empty when the entry has no packed size of its own), "True"/"False",
  // folder part of the entry's path, CRC. Folder rows and
  // ".." give empty cells.
  std::string CellText(std::size_t row, int column,
                       std::string_view thousandsSeparator = kDefaultThousandsSeparator) const;

 private:
  friend void FillFolderList(TFolderList& list, EntryList entries, std::string_view nodePath, bool withParentRow);
  friend void SortFolderList(TFolderList& list, const TListSortState& state);
  friend void FilterFolderList(TFolderList& list, const TNameFilter& filter);
  friend void FillMatchingEntries(TFolderList& list, EntryList entries, const TNameFilter& filter);
  friend void FilterSortedRows(TFolderList& list, const TFolderList& sorted, const TNameFilter& filter);

  EntryList FEntries;
  std::vector<TListRow> FRows;
};

// Fills the list of the folder with path nodePath ("docs/img/", empty for the root) from the
// whole entry list, in the session's order: the ".." row first when withParentRow, then for
// each entry inside the folder (its path, less one leading "/", is longer than the folder path
// and begins with it, case-sensitive) either its own row (an entry directly in it) or an implicit
// folder row for its first path component, unless the last row already carries that caption
// (compared without regard to case). Entries of one sub-folder are adjacent in the sorted
// list, so comparing with the last row is enough. The rows are not sorted here.
void FillFolderList(TFolderList& list, EntryList entries, std::string_view nodePath, bool withParentRow);

// The same into a new list. Refilling one list keeps its rows' storage, which spares the
// allocation and first touch of a large folder's rows on every folder change.
TFolderList FillFolderList(EntryList entries, std::string_view nodePath, bool withParentRow);

// The list of a tree node: its NodePath, with ".." below the root.
void FillFolderList(TFolderList& list, EntryList entries, const TFolderTree& tree, int32_t node);
TFolderList FillFolderList(EntryList entries, const TFolderTree& tree, int32_t node);

}  // namespace velmor::browser
