/*
 * Caches one scope's sorted rows and copies the matching rows out of them. Get rebuilds only when
 * its key (entry buffer pointer and size, scope, sort column and direction) changes, and
 * FilterSortedRows then reads that cached list on every filter change.
 */
#include "app/browser/sorted_rows.h"

#include "app/browser/name_filter.h"

namespace velmor::browser {

const TFolderList& TSortedRows::Get(EntryList entries, int32_t scope, const TListSortState& state,
                                    const std::function<void(TFolderList&)>& fill) {
  const bool same = valid_ && entriesData_ == entries.data() && entriesSize_ == entries.size() && scope_ == scope &&
                    column_ == state.FColumnToSort && direction_ == state.SortDirection();
  if (same) return rows_;
  // Cleared before fill, so if filling or sorting throws, a later call rebuilds instead of
  // returning half-made rows.
  valid_ = false;
  fill(rows_);
  SortFolderList(rows_, state);
  entriesData_ = entries.data();
  entriesSize_ = entries.size();
  scope_ = scope;
  column_ = state.FColumnToSort;
  direction_ = state.SortDirection();
  valid_ = true;
  return rows_;
}

void FilterSortedRows(TFolderList& list, const TFolderList& sorted, const TNameFilter& filter) {
  list.FEntries = sorted.FEntries;
  std::vector<TListRow>& rows = list.FRows;
  if (filter.Empty()) {
    rows = sorted.FRows;
    return;
  }
  rows.clear();
  for (const TListRow& row : sorted.FRows) {
    // Only the ".." row is dropped by its kind; every other row is kept or dropped by its caption
    // alone.
    if (row.Kind != TRowKind::Parent && filter.Matches(sorted.CaptionOf(row))) rows.push_back(row);
  }
}

}  // namespace velmor::browser
