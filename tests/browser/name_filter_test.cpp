// The search field's matching, the filtered folder list and the whole-archive list of matches.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/browser/folder_list.h"
#include "app/browser/name_filter.h"
#include "browser/entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;

TEST(NameFilter, MatchesByPartOrWildcardWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"", "anything", true},
      {"   ", "anything", true},
      {"rep", "Report.TXT", true},          // no wildcard: anywhere in the name
      {"PORT", "report.txt", true},
      {" port ", "report.txt", true},       // blanks around the typed text do not count
      {"xyz", "report.txt", false},
      {"*.txt", "Report.TXT", true},        // a wildcard pattern matches the whole name
      {"*.txt", "report.txt.bak", false},
      {"r*t", "report.txt", true},
      {"r*t", "report.txt.bak", false},
      {"r*t", "receipt", true},
      {"?.png", "c.png", true},
      {"?.png", "cc.png", false},
      {"a*b*c", "aXbYbZc", true},           // backtracking over several stars
      {"a*b*c", "aXbYbZ", false},
      {"**", "", true},
      {"보고", "보고서.txt", true},          // Hangul
      {"?서.txt", "고서.txt", true},          // "?" is one character, not one byte
      {"ÄBC", "äbc", true},                  // Latin-1 folds like the list's sort
      {"ПРИВЕТ", "привет.doc", true},        // Cyrillic
      {"\xff", "a\xff", true},               // malformed bytes match themselves
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TNameFilter(c.pattern).Matches(c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

std::vector<std::string> Captions(const TFolderList& list) {
  std::vector<std::string> captions;
  for (std::size_t row = 0; row < list.RowCount(); ++row) captions.emplace_back(list.Caption(row));
  return captions;
}

TEST(NameFilter, FolderListKeepsMatchingRowsOnlyAndDropsTheParentRow) {
  const EntryFixture fixture({File("docs/a.txt"), File("docs/b.png"), File("docs/sub/c.txt"), Dir("docs/txtdir"),
                              File("docs/Notes.TXT"), File("top.txt")});
  TFolderList list = FillFolderList(fixture.Entries(), "docs/", true);
  ASSERT_EQ(Captions(list), (std::vector<std::string>{"..", "Notes.TXT", "a.txt", "b.png", "sub", "txtdir"}));

  FilterFolderList(list, TNameFilter("txt"));
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"Notes.TXT", "a.txt", "txtdir"}));

  // An empty pattern leaves the folder as it was filled.
  TFolderList whole = FillFolderList(fixture.Entries(), "docs/", true);
  FilterFolderList(whole, TNameFilter(""));
  EXPECT_EQ(whole.RowCount(), 6u);
}

TEST(NameFilter, WholeArchiveGivesEveryMatchingEntryByNameWithItsFolder) {
  const EntryFixture fixture({File("a.txt"), Dir("docs"), File("docs/deep/x/Report.TXT", 7), File("docs/b.png"),
                              Dir("txt"), File("/abs/c.txt"), File("docs/txt.folder/plain")});
  TFolderList list;
  FillMatchingEntries(list, fixture.Entries(), TNameFilter("*.txt"));
  std::vector<std::string> captions = Captions(list);
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Report.TXT", "a.txt", "c.txt"}));
  // A row stands for its entry, and the folder column says where it lies.
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    EXPECT_EQ(list.Row(row).Kind, TRowKind::File);
    EXPECT_EQ(list.EntryOf(list.Row(row))->PackedName.view().substr(list.Row(row).CaptionStart), list.Caption(row));
  }
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    if (list.Caption(row) == "Report.TXT") {
      EXPECT_EQ(list.CellText(row, 5), "docs/deep/x");
      EXPECT_EQ(list.CellText(row, 1), "7");
    }
  }

  // The folder names "txt" and "txt.folder" do not match "*.txt"; a part match finds both the
  // directory entry "txt" and the folder "txt.folder" that exists only in an entry's path.
  FillMatchingEntries(list, fixture.Entries(), TNameFilter("txt"));
  captions = Captions(list);
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Report.TXT", "a.txt", "c.txt", "txt", "txt.folder"}));
}

TEST(NameFilter, WholeArchiveFindsFoldersWithoutAnEntryOnceBeforeTheirContents) {
  // "docs" has an entry of its own; "docs/deep", "docs/deep/x", "/abs" and "lib" do not.
  const EntryFixture fixture({Dir("docs"), File("docs/deep/x/one.txt"), File("docs/deep/x/two.txt"),
                              File("docs/deep/y.txt"), File("docs/b.png"), File("/abs/c.txt"), File("lib/x/z"),
                              File("lib/x.txt")});
  struct Case {
    const char* pattern;
    std::vector<std::string> rows;  // caption, and "/" after an implicit folder's
  };
  const Case cases[] = {
      {"", {"abs/", "c.txt", "docs", "b.png", "deep/", "x/", "one.txt", "two.txt", "y.txt", "lib/", "x.txt", "x/",
            "z"}},
      {"x*", {"x/", "x.txt", "x/"}},
      {"d*", {"docs", "deep/"}},
      {"abs", {"abs/"}},
  };
  for (const Case& c : cases) {
    TFolderList list;
    FillMatchingEntries(list, fixture.Entries(), TNameFilter(c.pattern));
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < list.RowCount(); ++row) {
      const bool implicit = list.Row(row).Kind == TRowKind::ImplicitFolder;
      rows.push_back(std::string(list.Caption(row)) + (implicit ? "/" : ""));
      if (implicit) EXPECT_EQ(list.EntryOf(list.Row(row)), nullptr);
    }
    // Order: the entries' order (the fixture's sorted paths), each folder before its contents.
    EXPECT_EQ(rows, c.rows) << c.pattern;
  }
}

}  // namespace
}  // namespace velmor::browser
