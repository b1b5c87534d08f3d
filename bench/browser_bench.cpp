// The browser on a large archive: building the folder tree from 100,000 sorted entries in
// 5,000 folders, and filling (and sorting) one folder's list, which scans the whole entry list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/folder_list.h"
#include "app/browser/folder_tree.h"
#include "app/browser/list_sort.h"
#include "app/browser/name_filter.h"
#include "app/browser/sorted_rows.h"

namespace {

using velmor::browser::BuildFolderTree;
using velmor::browser::EntryList;
using velmor::browser::FillFolderList;
using velmor::browser::SortFolderList;
using velmor::browser::TFolderList;
using velmor::browser::TFolderTree;
using velmor::browser::TListRow;
using velmor::browser::TListSortState;
using velmor::browser::TNameFilter;
using velmor::browser::FilterFolderList;
using velmor::browser::FillMatchingEntries;
using velmor::browser::FilterSortedRows;
using velmor::browser::TSortedRows;
using velmor::engine::TJclCompressionItem;

constexpr int kTopFolders = 50;
constexpr int kSubFolders = 100;  // per top folder: 5,000 folders that hold files
constexpr int kFilesPerFolder = 20;

// Entries as the session holds them: owned items sorted by path, and pointers in that order.
// ASCII names, so byte order is the session's code-unit order.
struct SyntheticArchive {
  std::vector<TJclCompressionItem> Items;
  std::vector<const TJclCompressionItem*> Sorted;

  // Nested: kTopFolders x kSubFolders folders of kFilesPerFolder files each.
  // Flat: the same number of files in one folder.
  explicit SyntheticArchive(bool flat) {
    const int total = kTopFolders * kSubFolders * kFilesPerFolder;
    Items.reserve(static_cast<std::size_t>(total));
    char path[128];
    for (int i = 0; i < total; ++i) {
      const int folder = i / kFilesPerFolder;
      if (flat) {
        std::snprintf(path, sizeof path, "everything/Source_File_%06d.cpp", (i * 7919) % total);
      } else {
        std::snprintf(path, sizeof path, "project_%02d/module_%03d/Source_File_%02d.cpp", folder / kSubFolders,
                      folder % kSubFolders, (i * 7) % kFilesPerFolder);
      }
      TJclCompressionItem item;
      item.PackedName = path;
      item.FileSize = static_cast<uint64_t>(1000 + (i * 37) % 100000);
      item.PackedSize = item.FileSize / 3;
      item.HasCRC = true;
      item.CRC = static_cast<uint32_t>(i) * 2654435761u;
      Items.push_back(std::move(item));
    }
    for (const TJclCompressionItem& item : Items) Sorted.push_back(&item);
    std::sort(Sorted.begin(), Sorted.end(),
              [](const TJclCompressionItem* a, const TJclCompressionItem* b) { return a->PackedName < b->PackedName; });
  }

  EntryList Entries() const { return Sorted; }
};

const SyntheticArchive& Nested() {
  static const SyntheticArchive archive(false);
  return archive;
}

const SyntheticArchive& Flat() {
  static const SyntheticArchive archive(true);
  return archive;
}

// Heap and inline bytes of a tree, per entry of the archive.
double TreeBytesPerEntry(const TFolderTree& tree, std::size_t entries) {
  std::size_t bytes = tree.NodeCount() * sizeof(velmor::browser::TFolderNode);
  for (std::size_t i = 0; i < tree.NodeCount(); ++i) {
    const auto& node = tree.Node(static_cast<int32_t>(i));
    bytes += node.Children.capacity() * sizeof(int32_t);
    if (node.Text.capacity() > 15) bytes += node.Text.capacity() + 1;
  }
  return static_cast<double>(bytes) / static_cast<double>(entries);
}

void BM_BuildFolderTree(benchmark::State& state) {
  const SyntheticArchive& archive = Nested();
  for (auto _ : state) {
    TFolderTree tree = BuildFolderTree("/home/user/big.zip", archive.Entries());
    benchmark::DoNotOptimize(tree);
  }
  const TFolderTree tree = BuildFolderTree("/home/user/big.zip", archive.Entries());
  state.counters["entries"] = static_cast<double>(archive.Sorted.size());
  state.counters["folders"] = tree.Totals().FFolderCount;
  state.counters["tree_bytes_per_entry"] = TreeBytesPerEntry(tree, archive.Sorted.size());
  state.counters["item_bytes"] = sizeof(TJclCompressionItem);
}
BENCHMARK(BM_BuildFolderTree)->Unit(benchmark::kMillisecond);

// One folder of 20 files in the middle of the archive; sorted by name when range(0) is 1.
void BM_FillOneFolder(benchmark::State& state) {
  const SyntheticArchive& archive = Nested();
  const bool sortByName = state.range(0) == 1;
  TListSortState sort;
  if (sortByName) sort.ColumnClick(0);
  // The window keeps one list and refills it on every folder change.
  TFolderList list;
  for (auto _ : state) {
    FillFolderList(list, archive.Entries(), "project_25/module_050/", true);
    SortFolderList(list, sort);
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(list.RowCount());
}
BENCHMARK(BM_FillOneFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The root: 50 implicit folder rows, each checked against the last row for 2,000 entries.
void BM_FillRoot(benchmark::State& state) {
  const SyntheticArchive& archive = Nested();
  TListSortState sort;
  TFolderList list;
  for (auto _ : state) {
    FillFolderList(list, archive.Entries(), "", false);
    SortFolderList(list, sort);
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(list.RowCount());
}
BENCHMARK(BM_FillRoot)->Unit(benchmark::kMillisecond);

// The worst case: all 100,000 files in one folder; range(0) = clicks on the column given by
// range(1) (0 clicks = insertion order); range(2) = 1 to refill one list, 0 for a new list
// each time.
void BM_FillFlatFolder(benchmark::State& state) {
  const SyntheticArchive& archive = Flat();
  TListSortState sort;
  for (int click = 0; click < state.range(0); ++click) sort.ColumnClick(static_cast<int>(state.range(1)));
  const bool refill = state.range(2) == 1;
  TFolderList kept;
  std::size_t rows = 0;
  for (auto _ : state) {
    TFolderList fresh;
    TFolderList& list = refill ? kept : fresh;
    FillFolderList(list, archive.Entries(), "everything/", true);
    SortFolderList(list, sort);
    rows = list.RowCount();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["row_bytes_per_entry"] =
      static_cast<double>(rows * sizeof(TListRow)) / static_cast<double>(archive.Sorted.size());
}
BENCHMARK(BM_FillFlatFolder)
    ->Args({0, 0, 0})  // before any click, a new list
    ->Args({0, 0, 1})  // before any click, refilled
    ->Args({1, 0, 1})  // name ascending
    ->Args({2, 0, 1})  // name descending
    ->Args({1, 1, 1})  // size ascending
    ->Unit(benchmark::kMillisecond);

// One keystroke in the search field as the window handles it: the folder's (or the whole
// archive's) rows were sorted once when shown, and each keystroke keeps the matching ones in
// that order. range(0): 0 the whole archive (nested, 100,000 entries in 5,000 folders), 1 the
// current folder (flat, 100,000 files in it). range(1): the pattern, see kPatterns.
// range(2): 1 sorted by name (a click on its header), 0 the order before any click.
constexpr const char* kPatterns[] = {"s", "file_0123", "*_00??1.cpp", "no such name"};

void FillScope(TFolderList& list, bool folder, const SyntheticArchive& archive) {
  if (folder) {
    FillFolderList(list, archive.Entries(), "everything/", true);
  } else {
    FillMatchingEntries(list, archive.Entries(), TNameFilter());
  }
}

void BM_FilterKeystroke(benchmark::State& state) {
  const bool folder = state.range(0) == 1;
  const SyntheticArchive& archive = folder ? Flat() : Nested();
  const TNameFilter filter(kPatterns[state.range(1)]);
  TListSortState sort;
  if (state.range(2) == 1) sort.ColumnClick(0);
  TSortedRows kept;
  const auto fill = [&](TFolderList& list) { FillScope(list, folder, archive); };
  kept.Get(archive.Entries(), folder ? 0 : velmor::browser::kWholeArchiveScope, sort, fill);
  TFolderList list;
  for (auto _ : state) {
    const TFolderList& sorted = kept.Get(archive.Entries(), folder ? 0 : velmor::browser::kWholeArchiveScope, sort, fill);
    FilterSortedRows(list, sorted, filter);
    benchmark::DoNotOptimize(list);
  }
  state.SetLabel(kPatterns[state.range(1)]);
  state.counters["rows"] = static_cast<double>(list.RowCount());
}
BENCHMARK(BM_FilterKeystroke)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same keystroke made the older way, for comparison: the list made again from the
// entries with the pattern, then the matches sorted. It is also what the first keystroke
// after showing a folder or ticking the whole-archive box costs (the rows sorted once).
void BM_FilterKeystrokeResort(benchmark::State& state) {
  const bool folder = state.range(0) == 1;
  const SyntheticArchive& archive = folder ? Flat() : Nested();
  const TNameFilter filter(kPatterns[state.range(1)]);
  TListSortState sort;
  if (state.range(2) == 1) sort.ColumnClick(0);
  TFolderList list;
  for (auto _ : state) {
    if (folder) {
      FillFolderList(list, archive.Entries(), "everything/", true);
      FilterFolderList(list, filter);
    } else {
      FillMatchingEntries(list, archive.Entries(), filter);
    }
    SortFolderList(list, sort);
    benchmark::DoNotOptimize(list);
  }
  state.SetLabel(kPatterns[state.range(1)]);
  state.counters["rows"] = static_cast<double>(list.RowCount());
}
BENCHMARK(BM_FilterKeystrokeResort)
    ->ArgsProduct({{0, 1}, {0, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
