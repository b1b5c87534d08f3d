// Narrowing a sorted list: the same rows in the same order as filtering first and sorting the
// matches, and the sorted rows made again only when the entries, scope or sort change.
#include "app/browser/sorted_rows.h"

#include <gtest/gtest.h>

#include "app/browser/name_filter.h"
#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;

// Collects the captions in row order for comparing two lists.
std::vector<std::string> Captions(const TFolderList& list) {
  std::vector<std::string> captions;
  for (std::size_t i = 0; i < list.RowCount(); ++i) captions.emplace_back(list.Caption(i));
  return captions;
}

TEST(SortedRows, NarrowingTheSortedRowsGivesWhatSortingTheMatchesGives) {
  const EntryFixture fixture({File("d/b.txt", 30), File("d/A.txt", 10), File("d/c.png", 20), Dir("d/txt"),
                              File("d/sub/x.txt", 5), File("d/B.TXT", 30), File("d/a.txt", 10), File("d/zz", 1)});
  // These patterns cover an empty filter, a part match, wildcards and a pattern that matches
  // nothing.
  const char* const patterns[] = {"", "txt", "*.txt", "b", "?.*", "nothing"};
  // Each pair is a click count and a column. {0, 0} leaves the list unsorted, and {1, 1} sorts by
  // size with the tie between the two 30-byte files.
  const int clicks[][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 5}};  // clicks on a column
  for (const auto& [count, column] : clicks) {
    TListSortState state;
    for (int i = 0; i < count; ++i) state.ColumnClick(column);
    TFolderList sorted = FillFolderList(fixture.Entries(), "d/", true);
    SortFolderList(sorted, state);
    for (const char* pattern : patterns) {
      const TNameFilter filter(pattern);
      TFolderList expected = FillFolderList(fixture.Entries(), "d/", true);
      FilterFolderList(expected, filter);
      SortFolderList(expected, state);
      TFolderList narrowed;
      // Narrows the already sorted list, which must give the same rows and order as filling,
      // filtering and then sorting, ".." row included or dropped alike.
      FilterSortedRows(narrowed, sorted, filter);
      EXPECT_EQ(Captions(narrowed), Captions(expected)) << pattern << " after " << count << " clicks on " << column;
    }
  }
}

TEST(SortedRows, KeepsTheSortedRowsUntilEntriesScopeOrSortChange) {
  const EntryFixture fixture({File("b"), File("a"), File("c")});
  const EntryFixture other({File("x")});
  TSortedRows kept;
  int fills = 0;
  // Counts the calls, so the test can tell when Get builds the rows again rather than returning
  // the kept ones.
  const auto fill = [&](TFolderList& list) {
    ++fills;
    FillFolderList(list, fixture.Entries(), "", false);
  };
  TListSortState state;
  // The second call with the same entries, scope and state reuses the kept rows, so only one fill
  // happens.
  kept.Get(fixture.Entries(), 0, state, fill);
  kept.Get(fixture.Entries(), 0, state, fill);
  EXPECT_EQ(fills, 1);
  state.ColumnClick(0);
  // A click changes the state, so Get fills again and returns the rows sorted by name ascending.
  EXPECT_EQ(Captions(kept.Get(fixture.Entries(), 0, state, fill)), (std::vector<std::string>{"a", "b", "c"}));
  state.ColumnClick(0);
  EXPECT_EQ(Captions(kept.Get(fixture.Entries(), 0, state, fill)), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(fills, 3);
  // A change of scope and then a change of entries each cause a fill, bringing the count to 5.
  kept.Get(fixture.Entries(), kWholeArchiveScope, state, fill);
  kept.Get(other.Entries(), kWholeArchiveScope, state, fill);
  EXPECT_EQ(fills, 5);
  // Forget drops the kept rows, so even an unchanged request fills again.
  kept.Forget();
  kept.Get(other.Entries(), kWholeArchiveScope, state, fill);
  EXPECT_EQ(fills, 6);
}

}  // namespace
}  // namespace velmor::browser
