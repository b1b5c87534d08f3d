/*
 * Checks how column clicks set the sort state and how SortFolderList and zip_ListViewCompare order
 * folder-list rows. Each column keeps its own direction. No sort happens before the first click.
 * The ".." row always comes first. Names compare without case, with folders grouped before files.
 * Numeric columns compare values, not text. Rows with equal keys keep their fill order. The checks
 * build lists with FillFolderList from fixture entries and compare the row captions, or the row
 * data, against the expected order.
 */
#include "app/browser/list_sort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;
using ::testing::ElementsAre;

// Collects the visible captions in row order, the form most checks compare against.
std::vector<std::string> Captions(const TFolderList& list) {
  std::vector<std::string> captions;
  for (std::size_t i = 0; i < list.RowCount(); ++i) captions.emplace_back(list.Caption(i));
  return captions;
}

// Name and size are columns 0 and 1. The other tests use 2 (the third File argument), 3 (ratio), 4
// (encrypted), 5 (folder) and 6 (CRC) by number.
constexpr int kName = 0;
constexpr int kSize = 1;

TEST(ListSort, DirectionOfEachColumnTurnsOnItsOwn) {
  TListSortState state;
  // A fresh state points at column 0 with direction 0, which SortFolderList treats as no sort at
  // all.
  EXPECT_EQ(state.FColumnToSort, 0);
  EXPECT_EQ(state.SortDirection(), 0);

  // Each click flips the clicked column's own stored direction, and the first click gives 1.
  state.ColumnClick(kName);
  EXPECT_EQ(state.Direction(kName), 1);
  state.ColumnClick(kName);
  EXPECT_EQ(state.Direction(kName), -1);
  state.ColumnClick(kName);
  EXPECT_EQ(state.Direction(kName), 1);

  // The first click on another column starts it at ascending, and the earlier column keeps its
  // stored direction.
  state.ColumnClick(kSize);
  EXPECT_EQ(state.FColumnToSort, kSize);
  EXPECT_EQ(state.Direction(kSize), 1);
  EXPECT_EQ(state.Direction(kName), 1);  // kept while another column sorts
  EXPECT_EQ(state.Mark(kSize), TSortMark::Ascending);
  EXPECT_EQ(state.Mark(kName), TSortMark::None);

  state.ColumnClick(kName);  // returning continues from its last direction
  EXPECT_EQ(state.Direction(kName), -1);
  EXPECT_EQ(state.Mark(kName), TSortMark::Descending);
  EXPECT_EQ(state.Mark(kSize), TSortMark::None);

  // An index past the known columns is ignored, so the name column stays current.
  state.ColumnClick(7);  // no such column: nothing changes
  EXPECT_EQ(state.FColumnToSort, kName);
}

class NameSort : public ::testing::Test {
 protected:
  // In byte order: Beta.txt, Charlie/x, Zed (directory), alpha.txt, delta/1, gamma.txt.
  EntryFixture fx{{File("f/gamma.txt"), File("f/Beta.txt"), Dir("f/Zed"), File("f/alpha.txt"),
                   File("f/delta/1"), File("f/Charlie/x")}};
  // With true the list starts with a ".." row. The folders Charlie and delta come from file paths,
  // while Zed is a directory entry.
  TFolderList list = FillFolderList(fx.Entries(), "f/", true);
  TListSortState state;
};

// Direction 0 keeps the fill order, which follows the entries' byte order, where upper case comes
// first.
TEST_F(NameSort, BeforeAnyClickTheInsertionOrderStays) {
  SortFolderList(list, state);
  EXPECT_THAT(Captions(list), ElementsAre("..", "Beta.txt", "Charlie", "Zed", "alpha.txt", "delta", "gamma.txt"));
}

// Folders come first, whether from a directory entry or a path, then files, each group compared
// without case, so "Beta.txt" falls between "alpha.txt" and "gamma.txt".
TEST_F(NameSort, OneClickSortsFoldersThenFilesAscendingWithoutCase) {
  state.ColumnClick(kName);
  SortFolderList(list, state);
  EXPECT_THAT(Captions(list), ElementsAre("..", "Charlie", "delta", "Zed", "alpha.txt", "Beta.txt", "gamma.txt"));
}

// Descending reverses each group but still puts the folders before the files.
TEST_F(NameSort, SecondClickSortsFoldersThenFilesDescending) {
  state.ColumnClick(kName);
  SortFolderList(list, state);
  state.ColumnClick(kName);
  SortFolderList(list, state);
  EXPECT_THAT(Captions(list), ElementsAre("..", "Zed", "delta", "Charlie", "gamma.txt", "Beta.txt", "alpha.txt"));
}

// The loop covers no sort, ascending and descending, and ".." compares below every other row from
// either side.
TEST_F(NameSort, ParentRowComesFirstOnEitherSideInEitherDirection) {
  const TListRow& parent = list.Row(0);
  for (int clicks = 0; clicks < 3; ++clicks) {
    for (std::size_t i = 1; i < list.RowCount(); ++i) {
      EXPECT_LT(zip_ListViewCompare(list, parent, list.Row(i), state), 0);
      EXPECT_GT(zip_ListViewCompare(list, list.Row(i), parent, state), 0);
    }
    state.ColumnClick(kName);
  }
}

// Size ascending: a0 and the folder b both read 0 and keep their order, c5 and d5 tie at 5, and e9
// is last.
TEST(ListSort, FoldersFirstOnlyWhenTheColumnDiffers) {
  // a0 is a file of size 0: it compares equal with the folder b and keeps its place before it.
  const EntryFixture fx({File("a0", 0, 1), File("b/x", 50, 10), File("c5", 5, 1), File("d5", 5, 2), File("e9", 9, 9)});
  TFolderList list = FillFolderList(fx.Entries(), "", false);
  TListSortState state;
  state.ColumnClick(kSize);
  SortFolderList(list, state);
  EXPECT_THAT(Captions(list), ElementsAre("a0", "b", "c5", "d5", "e9"));
}

// The folders b and f still lead under descending sizes. When sizes differ, a folder goes before a
// file whatever the direction.
TEST(ListSort, FoldersStayFirstWhenSizesDescend) {
  const EntryFixture fx({File("b/x"), File("c5", 5), File("d5", 5), File("e9", 9), Dir("f")});
  TFolderList list = FillFolderList(fx.Entries(), "", false);
  TListSortState state;
  state.ColumnClick(kSize);
  state.ColumnClick(kSize);
  SortFolderList(list, state);
  // Equal sizes (c5, d5) and the two folders keep their order.
  EXPECT_THAT(Captions(list), ElementsAre("b", "f", "e9", "c5", "d5"));
}

// The third File argument is the packed size, so big has a ratio of 1 - 100/2000 = 95% and grown
// one of 1 - 1200/1000 = -20%.
TEST(ListSort, EachCellColumnComparesItsValue) {
  test::EntrySpec big = File("big", 2000, 100);  // ratio 95%
  test::EntrySpec grown = File("grown", 1000, 1200);  // ratio -20%
  grown.Encrypted = true;
  grown.HasCrc = true;
  grown.Crc = 0xA0000000u;
  test::EntrySpec small = File("small", 10, 9);  // ratio 10%
  small.HasCrc = true;
  // small's CRC is one below grown's, so by value small comes before grown.
  small.Crc = 0x9FFFFFFFu;
  const EntryFixture fx({big, grown, small});

  struct Case {
    int column;
    std::vector<std::string> ascending;
  };
  // Column 2 follows the packed sizes 9 < 100 < 1200.
  const Case cases[] = {
      {1, {"small", "grown", "big"}},  // sizes as numbers, not as text ("10" < "1,000")
      {2, {"small", "big", "grown"}},
      {3, {"grown", "small", "big"}},  // -20 < 10 < 95
      {4, {"big", "small", "grown"}},  // "False" before "True"; equal ones keep order
      {6, {"big", "small", "grown"}},  // no CRC (empty cell) first, then by value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    TListSortState state;
    state.ColumnClick(c.column);
    TFolderList list = FillFolderList(fx.Entries(), "", false);
    SortFolderList(list, state);
    EXPECT_EQ(Captions(list), c.ascending);
  }
}

// An entry without its own packed size has no ratio. It comes first ascending and last descending.
TEST(ListSort, EntriesWithoutARatioSortBelowEveryRatio) {
  test::EntrySpec shared = File("shared", 4000, 10);  // its block's size would read 99%
  shared.OwnPacked = false;
  const EntryFixture fx({File("grown", 1000, 1200), shared, File("small", 10, 9)});
  TListSortState state;
  state.ColumnClick(3);
  TFolderList list = FillFolderList(fx.Entries(), "", false);
  SortFolderList(list, state);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"shared", "grown", "small"}));
  state.ColumnClick(3);
  SortFolderList(list, state);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"small", "grown", "shared"}));
}

TEST(ListSort, AFileWithoutCrcEqualsAFolderInTheCrcColumn) {
  // Both CRC cells are empty, so they compare equal and keep their order; the file with a CRC
  // comes after both.
  test::EntrySpec withCrc = File("c", 1);
  withCrc.HasCrc = true;
  withCrc.Crc = 5;
  const EntryFixture fx({File("a", 1), File("b/x"), withCrc});
  TFolderList list = FillFolderList(fx.Entries(), "", false);
  TListSortState state;
  state.ColumnClick(6);
  // Rows 0 and 1 are "a" and the folder "b", since this list has no ".." row.
  EXPECT_EQ(zip_ListViewCompare(list, list.Row(0), list.Row(1), state), 0);
  SortFolderList(list, state);
  EXPECT_THAT(Captions(list), ElementsAre("a", "b", "c"));
}

TEST(ListSort, FolderColumnComparesTheFolderPartOfTheFullPath) {
  // Within one folder the folder part differs only when a leading "/" was dropped from a path.
  const EntryFixture fx({File("/x/b"), File("x/a")});
  TListSortState state;
  state.ColumnClick(5);
  state.ColumnClick(5);
  TFolderList list = FillFolderList(fx.Entries(), "x/", false);
  // The fill order follows the entries, so b comes first before sorting.
  ASSERT_THAT(Captions(list), ElementsAre("b", "a"));
  SortFolderList(list, state);
  // Two clicks make the column descending, and "/" is below "x" in byte order, so "x" (row a)
  // comes first.
  EXPECT_THAT(Captions(list), ElementsAre("a", "b"));  // "x" after "/x", descending
}

TEST(ListSort, LargeListsSortStablyAndCompletely) {
  // A fixed seed makes the sizes repeatable. Sizes 1 to 20 over 1,000 files give many ties for the
  // stability check.
  std::mt19937 random(7);
  std::vector<test::EntrySpec> specs;
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    specs.push_back(File(name, 1 + random() % 20));
  }
  const EntryFixture fx(specs);
  for (const int direction : {1, -1}) {
    TListSortState state;
    state.ColumnClick(kSize);
    if (direction == -1) state.ColumnClick(kSize);
    TFolderList list = FillFolderList(fx.Entries(), "", false);
    SortFolderList(list, state);

    // The expected order is a stable sort of the entry indices by size, so ties keep their index
    // order in both directions.
    std::vector<int32_t> expected(fx.Entries().size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int32_t>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
      const auto sa = fx.Entries()[static_cast<std::size_t>(a)]->FileSize;
      const auto sb = fx.Entries()[static_cast<std::size_t>(b)]->FileSize;
      return direction == 1 ? sa < sb : sb < sa;
    });
    std::vector<int32_t> actual;
    // Each row's Data is compared as its entry's index.
    for (const TListRow& row : list.Rows()) actual.push_back(row.Data);
    EXPECT_EQ(actual, expected) << "direction " << direction;
  }
}

}  // namespace
}  // namespace velmor::browser
