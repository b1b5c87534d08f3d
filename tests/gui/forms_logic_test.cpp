// The windows' small rules that need no widget: where a message box goes, the open dialog's
// filter, and the numbers put into translated patterns.
#include <gtest/gtest.h>

#include "app/forms/count_text.h"
#include "app/forms/message_box_placement.h"
#include "app/forms/open_dialog_filter.h"

using velmor::forms::ArchiveMasks;
using velmor::forms::CentreOverMainWindow;
using velmor::forms::FormatCount;
using velmor::forms::OpenDialogFilter;
using velmor::forms::TBoxOrigin;

TEST(MessageBoxPlacement, CentresOverTheMainWindowRoundingTowardZeroAndNeverNegative) {
  struct Case {
    int mainLeft, mainTop, mainWidth, mainHeight, boxWidth, boxHeight;
    TBoxOrigin expected;
  };
  const Case cases[] = {
      {100, 50, 924, 649, 300, 120, {412, 314}},  // ordinary: 100 + 624/2, 50 + 529/2 (264.5 -> 264)
      {0, 0, 301, 201, 100, 100, {100, 50}},      // odd differences round down when positive
      {100, 100, 301, 301, 400, 400, {51, 51}},   // -99/2 is -49 (toward zero), not -50
      {10, 10, 200, 100, 900, 700, {0, 0}},       // a box larger than the window: 0, not negative
      {-500, -300, 400, 300, 200, 100, {0, 0}},   // a window off the screen's edge
      {1920, 0, 1000, 800, 1000, 800, {1920, 0}}, // same size: the window's own corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreOverMainWindow(c.mainLeft, c.mainTop, c.mainWidth, c.mainHeight, c.boxWidth, c.boxHeight),
              c.expected)
        << c.mainLeft << "," << c.mainTop << " " << c.mainWidth << "x" << c.mainHeight << " box " << c.boxWidth
        << "x" << c.boxHeight;
  }
}

TEST(OpenDialogFilter, MasksOfEveryReadableFormatWithoutOfficeDocuments) {
  // A format without extensions ("*." or nothing) adds nothing; the office documents' masks
  // go whatever their case, wherever they stand in the list.
  EXPECT_EQ(ArchiveMasks({"*.zip;*.jar", "*.", "", "*.7z"}), "*.zip;*.jar;*.7z;");
  EXPECT_EQ(ArchiveMasks({"*.zip;*.DOCX;*.xlsx;*.PpTx;*.epub", "*.rar"}), "*.zip;*.epub;*.rar;");
  // The separator after each format's list completes the three masks at its end.
  EXPECT_EQ(ArchiveMasks({"*.docx;*.xlsx;*.pptx", "*.tar"}), "*.tar;");
  EXPECT_EQ(ArchiveMasks({"*.docx;*.xlsx;*.pptx;*.docx;*.xlsx;*.pptx;*.odt"}), "*.odt;");

  EXPECT_EQ(OpenDialogFilter("모든 압축파일", "*.zip;*.7z;", "모든 파일"), "모든 압축파일 (*.zip *.7z);;모든 파일 (*)");
}

TEST(CountText, PutsTheNumberInPlaceOfTheFirstPlaceholderOnly) {
  EXPECT_EQ(FormatCount("총파일 : %d 개", 12), "총파일 : 12 개");
  EXPECT_EQ(FormatCount("%d items, %d%%", -3), "-3 items, %d%%");
  EXPECT_EQ(FormatCount("no number %s", 5), "no number %s");
}
