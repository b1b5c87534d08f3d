#pragma once
// Sorting of a folder's list by a column header: each column keeps its own direction, and
// rows compare as zip_ListViewCompare defines it.
#include <array>
#include <cstdint>

#include "app/browser/folder_list.h"

namespace velmor::browser {

// Columns: 0 name, 1 size, 2 packed size, 3 ratio, 4 encrypted, 5 folder, 6 CRC.
inline constexpr int kColumnCount = 7;

enum class TSortMark : uint8_t { None, Ascending, Descending };

class TListSortState {
 public:
  // zip_ListViewColumnClick: column becomes the sort column and its own direction turns
  // 0 -> 1, 1 -> -1, -1 -> 1. Other columns keep theirs. An index outside 0..6 is ignored.
  void ColumnClick(int column);

  int FColumnToSort = 0;

  // Direction value of a column: 0 (never clicked), 1 or -1.
  int Direction(int column) const;
  int SortDirection() const { return Direction(FColumnToSort); }

  // The header mark after a click: the sort column is ascending when its direction is 1 and
  // descending otherwise; every other column has none.
  TSortMark Mark(int column) const;

 private:
  std::array<int, kColumnCount> FDirections{};
};

// zip_ListViewCompare: negative when row a sorts before row b, 0 when they compare equal.
//  1. ".." (the row without cells) sorts before every other row.
//  2. Then, with d = the sort column's direction: d x (comparison of that column), where names
//     and text cells compare without regard to case, sizes and ratios as numbers, and an empty
//     cell counts as 0 (or the empty text).
//  3. Only when that is not zero: a folder row (empty ratio cell) sorts before a file row,
//     whatever the direction.
// So before any click every pair of rows with cells compares equal.
int zip_ListViewCompare(const TFolderList& list, const TListRow& a, const TListRow& b, const TListSortState& state);

// Sorts the rows by zip_ListViewCompare with a stable merge sort: rows that compare equal keep
// their order. The comparison is not a strict weak order (the folders-first rule applies only
// to unequal rows), so a merge of our own with a defined result serves, not std::sort.
void SortFolderList(TFolderList& list, const TListSortState& state);

}  // namespace velmor::browser
