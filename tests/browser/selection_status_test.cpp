/*
 * Checks the selection helpers on one folder list of "d/". SummarizeSelection counts and sizes the
 * selected entry rows, SelectionPanels chooses what the status panels show, and HasSelectedFile
 * tells whether a file row is selected. DecidePreview turns a selection into a preview action and
 * an entry to extract, and ExtensionOf takes the extension used for that choice. Rows are chosen
 * by caption through RowOf, so each case lists rows by name, in the order they were selected.
 */
#include "app/browser/selection_status.h"

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;

// Rows of "d/": .., Sub (implicit folder), a.jpg, b.txt, c.PNG, pics.png (directory entry)
class Selection : public ::testing::Test {
 protected:
  // Copies the spec and marks it encrypted. c.PNG still gets ExtractAndShow below, so encryption
  // does not block the preview.
  static test::EntrySpec Encrypted(test::EntrySpec spec) {
    spec.Encrypted = true;
    return spec;
  }
  EntryFixture fx{{Dir("d/pics.png"), File("d/Sub/x", 1), File("d/a.jpg", 1500), File("d/b.txt", 2500),
                   Encrypted(File("d/c.PNG", 4000))}};
  TFolderList list = FillFolderList(fx.Entries(), "d/", true);

  // FillFolderList with true puts the ".." row first.
  static constexpr std::size_t kParent = 0;
  std::size_t RowOf(std::string_view caption) const {
    for (std::size_t i = 0; i < list.RowCount(); ++i) {
      if (list.Caption(i) == caption) return i;
    }
    // A missing caption fails the test and falls back to row 0, the ".." row.
    ADD_FAILURE() << "no row " << caption;
    return 0;
  }
};

TEST_F(Selection, TotalsCountEntryRowsAndAddFileSizes) {
  struct Case {
    std::vector<std::string_view> rows;
    int32_t count;
    int64_t bytes;
  };
  // ".." and the implicit folder Sub neither count nor add bytes. The full selection counts
  // pics.png, a.jpg, b.txt and c.PNG, and adds 1500 + 2500 + 4000 = 8000.
  const Case cases[] = {
      {{}, 0, 0},
      {{".."}, 0, 0},
      {{"Sub"}, 0, 0},
      {{"..", "a.jpg"}, 1, 1500},
      {{"a.jpg", "b.txt"}, 2, 4000},
      {{"pics.png"}, 1, 0},  // a directory entry counts, without a size
      {{"pics.png", "Sub", "a.jpg", "b.txt", "c.PNG", ".."}, 4, 8000},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> selected;
    for (const std::string_view caption : c.rows) selected.push_back(RowOf(caption));
    const TSelectionTotals totals = SummarizeSelection(list, selected);
    EXPECT_EQ(totals.FSelCount, c.count) << ::testing::PrintToString(c.rows);
    EXPECT_EQ(totals.SelectedBytes, c.bytes) << ::testing::PrintToString(c.rows);
  }
}

TEST_F(Selection, PanelsShowTheSelectionOrTheArchiveTotal) {
  // With nothing selected, only the size panel shows, and it holds the archive total passed as the
  // third argument.
  const TSelectionPanels none = SelectionPanels({0, 0}, true, 123456);
  EXPECT_FALSE(none.SelectedCount.has_value());
  EXPECT_EQ(none.SizeBytes, 123456);

  // With the second argument false neither panel gets a value, even though a total is passed.
  const TSelectionPanels closed = SelectionPanels({0, 0}, false, 123456);
  EXPECT_FALSE(closed.SelectedCount.has_value());
  EXPECT_FALSE(closed.SizeBytes.has_value());

  const TSelectionPanels two = SelectionPanels({2, 4000}, true, 123456);
  EXPECT_EQ(two.SelectedCount, 2);
  EXPECT_EQ(two.SizeBytes, 4000);

  // A selected directory entry shows a count of one with a size of 0, rather than the archive
  // total.
  const TSelectionPanels directoryOnly = SelectionPanels({1, 0}, true, 123456);
  EXPECT_EQ(directoryOnly.SelectedCount, 1);
  EXPECT_EQ(directoryOnly.SizeBytes, 0);
}

TEST_F(Selection, HasSelectedFileNeedsAFileRow) {
  // ".." and both kinds of folder row are not file rows.
  const std::vector<std::size_t> folders{kParent, RowOf("pics.png"), RowOf("Sub")};
  EXPECT_FALSE(HasSelectedFile(list, folders));
  EXPECT_FALSE(HasSelectedFile(list, {}));
  const std::vector<std::size_t> withFile{RowOf("Sub"), RowOf("b.txt")};
  EXPECT_TRUE(HasSelectedFile(list, withFile));
}

TEST_F(Selection, PreviewDecision) {
  struct Case {
    std::vector<std::string_view> rows;
    TPreviewAction action;
    std::string_view entry;  // path of the entry to extract, or empty
    bool removeFolder;
  };
  // Any folder row or ".." among several rows hides the preview. A lone non-image file clears and
  // hides it. A lone image is extracted and shown. A directory entry leaves the preview unchanged
  // but still asks to remove the preview folder.
  const Case cases[] = {
      {{".."}, TPreviewAction::Unchanged, "", false},               // no entry row selected
      {{"..", "b.txt"}, TPreviewAction::Hide, "", false},           // first selected row is ".."
      {{"b.txt", ".."}, TPreviewAction::Hide, "", false},           // selection order does not matter
      {{"Sub", "a.jpg"}, TPreviewAction::Hide, "", false},          // implicit folder comes first
      {{"b.txt"}, TPreviewAction::ClearAndHide, "", false},
      {{"a.jpg"}, TPreviewAction::ExtractAndShow, "d/a.jpg", true},
      {{"c.PNG"}, TPreviewAction::ExtractAndShow, "d/c.PNG", true},  // extension upper-cased
      {{"pics.png"}, TPreviewAction::Unchanged, "", true},          // directory entry
      {{"a.jpg", "b.txt"}, TPreviewAction::Unchanged, "", false},   // two entries
      {{}, TPreviewAction::Unchanged, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    std::vector<std::size_t> selected;
    for (const std::string_view caption : c.rows) selected.push_back(RowOf(caption));
    const TPreviewDecision decision = DecidePreview(list, selected);
    EXPECT_EQ(decision.Action, c.action);
    // Expects the fixture index of the named entry, or kNoEntry when no entry is to be extracted.
    EXPECT_EQ(decision.Entry, c.entry.empty() ? kNoEntry : fx.IndexOf(std::string(c.entry)));
    EXPECT_EQ(decision.RemovePreviewFolder, c.removeFolder);
  }
}

// The extension runs from the last dot to the end, dot included. A name without a dot has none,
// and a trailing dot gives ".".
TEST(PreviewExtension, FromTheLastDot) {
  EXPECT_EQ(ExtensionOf("photo.tar.jpg"), ".jpg");
  EXPECT_EQ(ExtensionOf(".png"), ".png");
  EXPECT_EQ(ExtensionOf("png"), "");
  EXPECT_EQ(ExtensionOf("name."), ".");
}

}  // namespace
}  // namespace velmor::browser
