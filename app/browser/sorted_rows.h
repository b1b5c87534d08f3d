#pragma once
// The rows a search narrows, kept sorted. Filtering keeps the order of what it filters, so
// each keystroke in the search field takes the matching rows of the folder's (or the whole
// archive's) list as it was sorted once, instead of making the list again and sorting the
// matches: a sort by name of 100,000 rows costs far more than a pass over them.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/browser/folder_list.h"
#include "app/browser/list_sort.h"

namespace velmor::browser {

class TNameFilter;

// The scope of the whole archive's list (every entry and folder, wherever it lies), beside
// the tree's node numbers, which are never negative.
inline constexpr int32_t kWholeArchiveScope = -2;

class TSortedRows {
 public:
  // The scope's rows sorted as state says: fill makes them (unsorted) on first use; they are
  // sorted here and kept while the entries, the scope and the sort column and direction stay
  // the same.
  const TFolderList& Get(EntryList entries, int32_t scope, const TListSortState& state,
                         const std::function<void(TFolderList&)>& fill);
  // Drops the kept rows (the archive or its tree changed).
  void Forget() { valid_ = false; }

 private:
  TFolderList rows_;
  bool valid_ = false;
  const void* entriesData_ = nullptr;
  std::size_t entriesSize_ = 0;
  int32_t scope_ = 0;
  int column_ = 0;
  int direction_ = 0;
};

// Fills list with the rows of sorted whose caption matches, in sorted's order; an empty
// filter keeps every row, a pattern drops the ".." row (as FilterFolderList does).
void FilterSortedRows(TFolderList& list, const TFolderList& sorted, const TNameFilter& filter);

}  // namespace velmor::browser
