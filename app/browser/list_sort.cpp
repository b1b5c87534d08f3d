#include "app/browser/list_sort.h"

#include <algorithm>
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

bool IsFolderRow(const TListRow& row) {
  return row.Kind == TRowKind::ImplicitFolder || row.Kind == TRowKind::DirectoryEntry;
}

// The value behind a numeric or text cell; folder rows have empty cells, which count as 0 or
// as the empty text. Comparing these values gives the same result as reading the cells back.
int CompareColumn(const TFolderList& list, const TListRow& a, const TListRow& b, int column) {
  if (column == 0) return CompareIgnoringCase(list.CaptionOf(a), list.CaptionOf(b));

  const engine::TJclCompressionItem* ea = a.Kind == TRowKind::File ? list.EntryOf(a) : nullptr;
  const engine::TJclCompressionItem* eb = b.Kind == TRowKind::File ? list.EntryOf(b) : nullptr;
  switch (column) {
    case 1: {
      const int64_t sa = ea ? static_cast<int64_t>(ea->FileSize) : 0;
      const int64_t sb = eb ? static_cast<int64_t>(eb->FileSize) : 0;
      return ThreeWay(sa, sb);
    }
    case 2: {
      const int64_t pa = ea ? static_cast<int64_t>(ea->PackedSize) : 0;
      const int64_t pb = eb ? static_cast<int64_t>(eb->PackedSize) : 0;
      return ThreeWay(pa, pb);
    }
    case 3: {
      const int64_t ra = ea ? RatioPercent(static_cast<int64_t>(ea->FileSize), static_cast<int64_t>(ea->PackedSize)) : 0;
      const int64_t rb = eb ? RatioPercent(static_cast<int64_t>(eb->FileSize), static_cast<int64_t>(eb->PackedSize)) : 0;
      return ThreeWay(ra, rb);
    }
    case 4: {
      const std::string_view ta = ea ? EncryptedText(ea->Encrypted) : std::string_view{};
      const std::string_view tb = eb ? EncryptedText(eb->Encrypted) : std::string_view{};
      return CompareIgnoringCase(ta, tb);
    }
    case 5: {
      const std::string_view fa = ea ? FolderPartOf(ea->PackedName) : std::string_view{};
      const std::string_view fb = eb ? FolderPartOf(eb->PackedName) : std::string_view{};
      return CompareIgnoringCase(fa, fb);
    }
    case 6: {
      // Eight upper-case hex digits order as their values; an empty cell comes first.
      const bool ha = ea && ea->HasCRC;
      const bool hb = eb && eb->HasCRC;
      if (ha != hb) return ha ? 1 : -1;
      return ha ? ThreeWay(ea->CRC, eb->CRC) : 0;
    }
    default:
      return 0;
  }
}

// Bottom-up stable merge sort. compare(x, y) > 0 means y must come before x; a left element is
// taken whenever compare(left, right) <= 0, which keeps equal rows in their order.
template <typename Compare>
void StableMergeSort(std::vector<TListRow>& rows, Compare compare) {
  const std::size_t n = rows.size();
  constexpr std::size_t kRun = 16;
  for (std::size_t start = 0; start < n; start += kRun) {
    const std::size_t end = std::min(start + kRun, n);
    for (std::size_t i = start + 1; i < end; ++i) {
      TListRow moving = rows[i];
      std::size_t j = i;
      while (j > start && compare(rows[j - 1], moving) > 0) {
        rows[j] = rows[j - 1];
        --j;
      }
      rows[j] = moving;
    }
  }
  if (n <= kRun) return;

  std::vector<TListRow> buffer(n);
  std::vector<TListRow>* from = &rows;
  std::vector<TListRow>* to = &buffer;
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
  if (from != &rows) rows.swap(buffer);
}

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
  const bool parentA = a.Kind == TRowKind::Parent;
  const bool parentB = b.Kind == TRowKind::Parent;
  if (parentA || parentB) return parentA == parentB ? 0 : (parentA ? -1 : 1);

  const int direction = state.SortDirection();
  if (direction == 0) return 0;
  const int result = direction * CompareColumn(list, a, b, state.FColumnToSort);
  if (result != 0) {
    const bool folderA = IsFolderRow(a);
    if (folderA != IsFolderRow(b)) return folderA ? -1 : 1;
  }
  return result;
}

void SortFolderList(TFolderList& list, const TListSortState& state) {
  if (state.SortDirection() == 0) {
    // Every pair of rows with cells compares equal: only ".." moves, to the front.
    std::stable_partition(list.FRows.begin(), list.FRows.end(),
                          [](const TListRow& row) { return row.Kind == TRowKind::Parent; });
    return;
  }
  StableMergeSort(list.FRows, [&](const TListRow& a, const TListRow& b) {
    return zip_ListViewCompare(list, a, b, state);
  });
}

}  // namespace velmor::browser
