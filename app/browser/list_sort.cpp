#include "app/browser/list_sort.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "app/browser/case_insensitive_text.h"
#include "app/browser/cell_text.h"

namespace velmor::browser {
namespace {

template <typename T>
int ThreeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// What one row is compared by under one column. Cells are not formatted and read back: the
// values behind them order the same way. Numeric cells (sizes, ratio) and the cells whose
// texts order like numbers ("" 0 < "False" 1 < "True" 2; eight upper-case hex digits as the
// CRC plus 1, the empty cell 0) use Number; the name and the folder cell use Text. Empty cells
// of folder rows count as 0 or as the empty text.
struct TSortKey {
  int64_t Number = 0;
  const char* TextData = nullptr;  // the text as pointer and length: a key stays 24 bytes
  uint32_t TextLength = 0;
  bool Parent = false;
  bool Folder = false;  // its ratio cell is empty

  std::string_view Text() const { return {TextData, TextLength}; }
  void SetText(std::string_view text) {
    TextData = text.data();
    TextLength = static_cast<uint32_t>(text.size());
  }
};

bool ComparesText(int column) { return column == 0 || column == 5; }

TSortKey SortKeyOf(const TFolderList& list, const TListRow& row, int column) {
  TSortKey key;
  key.Parent = row.Kind == TRowKind::Parent;
  key.Folder = row.Kind == TRowKind::ImplicitFolder || row.Kind == TRowKind::DirectoryEntry;
  if (key.Parent) return key;
  if (column == 0) {
    key.SetText(list.CaptionOf(row));
    return key;
  }
  if (row.Kind != TRowKind::File) return key;
  const engine::TJclCompressionItem& item = *list.EntryOf(row);
  const auto size = static_cast<int64_t>(item.FileSize);
  const auto packed = static_cast<int64_t>(item.PackedSize);
  switch (column) {
    case 1: key.Number = size; break;
    case 2: key.Number = packed; break;
    // Entries without a ratio of their own sort below every ratio.
    case 3: key.Number = item.OwnPackedSize ? RatioPercent(size, packed) : std::numeric_limits<int64_t>::min(); break;
    case 4: key.Number = item.Encrypted ? 2 : 1; break;
    case 5: key.SetText(FolderPartOf(item.PackedName)); break;
    case 6: key.Number = item.HasCRC ? static_cast<int64_t>(item.CRC) + 1 : 0; break;
    default: break;
  }
  return key;
}

// The comparison rule on two keys of the same column.
int CompareSortKeys(const TSortKey& a, const TSortKey& b, int column, int direction) {
  if (a.Parent || b.Parent) return a.Parent == b.Parent ? 0 : (a.Parent ? -1 : 1);
  if (direction == 0) return 0;
  const int cells = ComparesText(column) ? CompareIgnoringCase(a.Text(), b.Text()) : ThreeWay(a.Number, b.Number);
  const int result = direction * cells;
  if (result != 0 && a.Folder != b.Folder) return a.Folder ? -1 : 1;
  return result;
}

// Bottom-up stable merge sort. compare(x, y) > 0 means y must come before x; a left element is
// taken whenever compare(left, right) <= 0, which keeps equal elements in their order.
template <typename T, typename Compare>
void StableMergeSort(std::vector<T>& items, Compare compare) {
  const std::size_t n = items.size();
  constexpr std::size_t kRun = 16;
  for (std::size_t start = 0; start < n; start += kRun) {
    const std::size_t end = std::min(start + kRun, n);
    for (std::size_t i = start + 1; i < end; ++i) {
      T moving = items[i];
      std::size_t j = i;
      while (j > start && compare(items[j - 1], moving) > 0) {
        items[j] = items[j - 1];
        --j;
      }
      items[j] = moving;
    }
  }
  if (n <= kRun) return;

  std::vector<T> buffer(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t left = 0; left < n; left += 2 * width) {
      const std::size_t middle = std::min(left + width, n);
      const std::size_t right = std::min(left + 2 * width, n);
      std::size_t i = left;
      std::size_t j = middle;
      std::size_t k = left;
      while (i < middle && j < right) {
        (*to)[k++] = compare((*from)[i], (*from)[j]) <= 0 ? (*from)[i++] : (*from)[j++];
      }
      while (i < middle) (*to)[k++] = (*from)[i++];
      while (j < right) (*to)[k++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  if (from != &items) items.swap(buffer);
}

// A row's key kept beside its position while sorting, so that comparisons do not reach back
// through the entry list.
struct TKeyedRow {
  TSortKey Key;
  uint32_t Row = 0;
};

}  // namespace

void TListSortState::ColumnClick(int column) {
  if (column < 0 || column >= kColumnCount) return;
  FColumnToSort = column;
  int& direction = FDirections[static_cast<std::size_t>(column)];
  direction = direction == 1 ? -1 : 1;
}

int TListSortState::Direction(int column) const {
  if (column < 0 || column >= kColumnCount) return 0;
  return FDirections[static_cast<std::size_t>(column)];
}

TSortMark TListSortState::Mark(int column) const {
  if (column != FColumnToSort) return TSortMark::None;
  return Direction(column) == 1 ? TSortMark::Ascending : TSortMark::Descending;
}

int zip_ListViewCompare(const TFolderList& list, const TListRow& a, const TListRow& b, const TListSortState& state) {
  const int column = state.FColumnToSort;
  return CompareSortKeys(SortKeyOf(list, a, column), SortKeyOf(list, b, column), column, state.SortDirection());
}

void SortFolderList(TFolderList& list, const TListSortState& state) {
  std::vector<TListRow>& rows = list.FRows;
  const int direction = state.SortDirection();
  if (direction == 0) {
    // Every pair of rows with cells compares equal: only ".." moves, to the front.
    std::stable_partition(rows.begin(), rows.end(), [](const TListRow& row) { return row.Kind == TRowKind::Parent; });
    return;
  }
  const int column = state.FColumnToSort;
  std::vector<TKeyedRow> keyed(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keyed[i] = {SortKeyOf(list, rows[i], column), static_cast<uint32_t>(i)};
  StableMergeSort(keyed, [&](const TKeyedRow& a, const TKeyedRow& b) {
    return CompareSortKeys(a.Key, b.Key, column, direction);
  });

  // Put the rows in the sorted order in place, one cycle of the permutation at a time:
  // position j receives the row that was at keyed[j].Row.
  constexpr uint32_t kPlaced = UINT32_MAX;
  for (std::size_t start = 0; start < keyed.size(); ++start) {
    if (keyed[start].Row == kPlaced) continue;
    const TListRow first = rows[start];
    std::size_t j = start;
    while (true) {
      const uint32_t from = keyed[j].Row;
      keyed[j].Row = kPlaced;
      if (from == start) {
        rows[j] = first;
        break;
      }
      rows[j] = rows[from];
      j = from;
    }
  }
}

}  // namespace velmor::browser
