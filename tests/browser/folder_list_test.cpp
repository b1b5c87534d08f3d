#include "app/browser/folder_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each row as "caption kind data": kind P(arent), I(mplicit folder), D(irectory entry),
// F(ile); data is the entry's path, or "-" for rows without an entry.
std::vector<std::string> Describe(const TFolderList& list) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < list.RowCount(); ++i) {
    const TListRow& row = list.Row(i);
    static constexpr char kKinds[] = {'P', 'I', 'D', 'F'};
    std::string text = std::string(list.Caption(i)) + " " + kKinds[static_cast<int>(row.Kind)] + " ";
    text += row.Data == kNoEntry ? std::string("-") : list.Entries()[static_cast<std::size_t>(row.Data)]->PackedName.str();
    rows.push_back(text);
  }
  return rows;
}

TEST(FolderList, RootAndSubFolderOfASmallTree) {
  const EntryFixture fx({File("a.txt"), File("docs/b.txt"), File("docs/img/c.png")});
  const TFolderTree tree = BuildFolderTree("x.zip", fx.Entries());

  const TFolderList root = FillFolderList(fx.Entries(), tree, kRootNode);
  EXPECT_THAT(Describe(root), ElementsAre("a.txt F a.txt", "docs I -"));

  const int32_t docs = tree.Node(kRootNode).Children.at(0);
  const TFolderList inDocs = FillFolderList(fx.Entries(), tree, docs);
  EXPECT_THAT(Describe(inDocs), ElementsAre(".. P -", "b.txt F docs/b.txt", "img I -"));
  EXPECT_FALSE(inDocs.HasCells(0));
  EXPECT_TRUE(inDocs.HasCells(1));
  EXPECT_EQ(inDocs.Image(0), TRowImage::Folder);
  EXPECT_EQ(inDocs.Image(1), TRowImage::File);
  EXPECT_EQ(inDocs.Image(2), TRowImage::Folder);
  // The data value is the entry's index in the session's list.
  EXPECT_EQ(inDocs.Row(1).Data, fx.IndexOf("docs/b.txt"));
}

TEST(FolderList, RefillingReplacesEveryRow) {
  const EntryFixture fx({File("a.txt"), File("docs/b.txt"), File("docs/img/c.png")});
  const TFolderTree tree = BuildFolderTree("x.zip", fx.Entries());
  TFolderList list;
  FillFolderList(list, fx.Entries(), tree, tree.Node(kRootNode).Children.at(0));
  ASSERT_EQ(list.RowCount(), 3u);
  FillFolderList(list, fx.Entries(), tree, kRootNode);
  EXPECT_THAT(Describe(list), ElementsAre("a.txt F a.txt", "docs I -"));

  const EntryFixture other({File("z")});
  FillFolderList(list, other.Entries(), "", false);
  EXPECT_THAT(Describe(list), ElementsAre("z F z"));
}

TEST(FolderList, RowsOfAFolder) {
  struct Case {
    const char* name;
    std::vector<test::EntrySpec> entries;
    std::string nodePath;
    bool withParent;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a directory entry stands for its folder; no second row for its files",
       {Dir("docs"), File("docs/b.txt")}, "", false, {"docs D docs"}},
      {"inside it the directory entry itself does not show",
       {Dir("docs"), File("docs/b.txt")}, "docs/", true, {".. P -", "b.txt F docs/b.txt"}},
      {"a directory entry with a trailing slash is an implicit folder row",
       {Dir("docs/"), File("docs/b.txt")}, "", false, {"docs I -"}},
      {"folders differing only in case give one row (last row compared without case)",
       {File("A/x"), File("a/y")}, "", false, {"A I -"}},
      {"only the last row is compared",
       {File("A/x"), File("B"), File("a/y")}, "", false, {"A I -", "B F B", "a I -"}},
      {"a file and a folder of the same name in different case share a row",
       {File("Notes"), File("notes/1.txt")}, "", false, {"Notes F Notes"}},
      {"the prefix test is case-sensitive",
       {File("Docs/x"), File("docs/y")}, "docs/", true, {".. P -", "y F docs/y"}},
      {"a folder's own name is not a member of it",
       {File("docs"), File("docsx/y")}, "docs/", true, {".. P -"}},
      {"empty paths are skipped",
       {File(""), File("a")}, "", false, {"a F a"}},
      {"one leading slash of an entry is dropped",
       {File("/lead.txt"), File("/top/in.txt")}, "top/", true, {".. P -", "in.txt F /top/in.txt"}},
      {"an empty first component adds no implicit row",
       {File("a//b")}, "a/", true, {".. P -"}},
      {"a leading slash of the folder path is dropped",
       {File("a/b")}, "/a/", true, {".. P -", "b F a/b"}},
      {"deep entries give one implicit row per sub-folder",
       {File("p/q/1"), File("p/q/2"), File("p/r/3"), File("p/s")}, "p/", true,
       {".. P -", "q I -", "r I -", "s F p/s"}},
      {"an entry named like the parent row does not add a folder after it",
       {File("a/../x")}, "a/", true, {".. P -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntryFixture fx(c.entries);
    const TFolderList list = FillFolderList(fx.Entries(), c.nodePath, c.withParent);
    EXPECT_THAT(Describe(list), ElementsAreArray(c.rows));
  }
}

TEST(FolderList, CellsOfFileAndFolderRows) {
  test::EntrySpec photo = File("docs/img/a.png", 1234567, 1000);
  photo.Encrypted = true;
  photo.HasCrc = true;
  photo.Crc = 0x00ABCDEFu;
  const EntryFixture fx({photo, File("docs/img/raw.bin", 1000, 1200), Dir("docs/img/sub"), File("docs/img/x/y")});
  const TFolderList list = FillFolderList(fx.Entries(), "docs/img/", true);
  ASSERT_THAT(Describe(list), ElementsAre(".. P -", "a.png F docs/img/a.png", "raw.bin F docs/img/raw.bin",
                                          "sub D docs/img/sub", "x I -"));

  const auto cells = [&](std::size_t row, std::string_view separator = ",") {
    std::vector<std::string> texts;
    for (int column = 1; column <= kCellCount; ++column) texts.push_back(list.CellText(row, column, separator));
    return texts;
  };
  EXPECT_THAT(cells(1), ElementsAre("1,234,567", "1,000", "99%", "True", "docs/img", "00ABCDEF"));
  EXPECT_THAT(cells(1, "."), ElementsAre("1.234.567", "1.000", "99%", "True", "docs/img", "00ABCDEF"));
  EXPECT_THAT(cells(2), ElementsAre("1,000", "1,200", "-20%", "False", "docs/img", ""));
  EXPECT_THAT(cells(3), ElementsAre("", "", "", "", "", ""));
  EXPECT_THAT(cells(4), ElementsAre("", "", "", "", "", ""));
  EXPECT_EQ(list.EntryOf(list.Row(3)), fx.Entries()[static_cast<std::size_t>(fx.IndexOf("docs/img/sub"))]);
  EXPECT_EQ(list.EntryOf(list.Row(4)), nullptr);
}

// The packed size of a solid block's first entry is the whole block's, and a tar entry's is its
// header and padding: such entries show no ratio, while their sizes stay shown.
TEST(FolderList, RatioIsShownOnlyForAnEntryWithItsOwnPackedSize) {
  test::EntrySpec solidFirst = File("solid-first", 10, 3820);
  solidFirst.OwnPacked = false;
  test::EntrySpec solidRest = File("solid-rest", 500, 0);
  solidRest.OwnPacked = false;
  test::EntrySpec tarEntry = File("tar-entry", 12, 1024);
  tarEntry.OwnPacked = false;
  const EntryFixture fx({solidFirst, solidRest, tarEntry, File("zip-entry", 1000, 250)});
  const TFolderList list = FillFolderList(fx.Entries(), "", false);
  ASSERT_EQ(list.RowCount(), 4u);
  const std::pair<const char*, const char*> expected[] = {
      {"10", ""}, {"500", ""}, {"12", ""}, {"1,000", "75%"}};
  for (std::size_t row = 0; row < 4; ++row) {
    EXPECT_EQ(list.CellText(row, 1), expected[row].first) << row;
    EXPECT_EQ(list.CellText(row, 3), expected[row].second) << row;
  }
  EXPECT_EQ(list.CellText(0, 2), "3,820");
}

TEST(FolderList, TopLevelFileHasAnEmptyFolderCell) {
  const EntryFixture fx({File("top.txt", 0, 0)});
  const TFolderList list = FillFolderList(fx.Entries(), "", false);
  EXPECT_EQ(list.CellText(0, 5), "");
  EXPECT_EQ(list.CellText(0, 3), "0%");
  EXPECT_EQ(list.CellText(0, 1), "0");
}

}  // namespace
}  // namespace velmor::browser
