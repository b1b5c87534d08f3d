// Measuring and painting the owner-drawn entries, checked by sizes and pixels of an in-memory
// picture.
#include <gtest/gtest.h>

#include "shell_test_support.h"
#include "shellext/menu_painter.h"

namespace velmor::test {
namespace {

using namespace velmor::shell;

const std::string kTitle = "Preview a compressed file";  // 25 characters: 175 pixels

TEST(PreviewMeasure, RowsOfTheMenuHeightAndTheWidestRow) {
  const struct {
    bool metrics;
    int metric;
    std::vector<std::string> names;
    int width, height, row;
  } cases[] = {
      {false, 0, {"a.txt", "b.txt", "c.txt"}, 175 + 24, 4 * 18, 18},        // no metrics: 18, title widest
      {true, 22, {"a.txt"}, 175 + 24, 2 * 22, 22},                          // the menu height
      {true, 10, {"a.txt", "b"}, 175 + 24, 3 * 18, 18},                     // never under 18
      {true, 20, {std::string(30, 'n') + ".txt"}, 34 * 7 + 28, 2 * 20, 20},  // a name wider than the title
  };
  for (const auto& c : cases) {
    PictureCanvas canvas(10, 10);
    canvas.metricsAvailable = c.metrics;
    canvas.menuHeightMetric = c.metric;
    const PreviewSize size = MeasurePreview(canvas, kTitle, c.names);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(size.rowHeight, c.row);
  }
}

TEST(PreviewPaint, PlainRowsAreCentredAndTheBackgroundFollowsTheSelection) {
  const std::vector<std::string> names = {"a.txt", "b.png"};
  for (const bool selected : {false, true}) {
    PictureCanvas canvas(260, 80);
    const Rect rect{0, 0, 200, 3 * 20};
    DrawPreviewPlain(canvas, rect, selected, kTitle, names, 20);
    const uint32_t background = selected ? PictureCanvas::kHighlight : PictureCanvas::kMenu;
    const uint32_t text = selected ? PictureCanvas::kHighlightText : PictureCanvas::kMenuText;
    ASSERT_EQ(canvas.texts.size(), 3u);
    // Title after the 13-pixel icon, names at 28; each centred in its row of 20: (20 - 12) / 2.
    EXPECT_EQ(canvas.texts[0].x, 19);
    EXPECT_EQ(canvas.texts[0].y, 4);
    EXPECT_EQ(canvas.texts[1].x, 28);
    EXPECT_EQ(canvas.texts[1].y, 24);
    EXPECT_EQ(canvas.texts[2].y, 44);
    for (const auto& t : canvas.texts) EXPECT_EQ(t.colour, text);
    // Icons: the menu icon centred in the title row at x 4, file icons at x 10 in their rows.
    EXPECT_EQ(canvas.GetPixel(4 + 6, (20 - 13) / 2 + 6), MenuIconNormal().At(6, 6));
    EXPECT_EQ(canvas.GetPixel(10, 20 + 2), PictureCanvas::kIconColour);
    EXPECT_EQ(canvas.GetPixel(25, 40 + 2), PictureCanvas::kIconColour);
    EXPECT_EQ(canvas.GetPixel(26, 40 + 2), background);
    // Everything not painted over is the background, to the rectangle's edge and no further.
    EXPECT_EQ(canvas.GetPixel(199, 59), background);
    EXPECT_EQ(canvas.GetPixel(2, 30), background);
    EXPECT_EQ(canvas.GetPixel(200, 10), 0u);
    // The menu icon's transparent pixels show the background.
    EXPECT_EQ(canvas.GetPixel(4, (20 - 13) / 2), background);
  }
}

TEST(PreviewPaint, OwnerDrawnRowsStepByFixedAmounts) {
  PictureCanvas canvas(260, 200);
  DrawPreviewOwnerDrawn(canvas, Rect{0, 10, 200, 100}, false, kTitle, {"a", "b", "c"});
  ASSERT_EQ(canvas.texts.size(), 4u);
  EXPECT_EQ(canvas.texts[0].y, 15);
  EXPECT_EQ(canvas.texts[1].y, 15 + 20);
  EXPECT_EQ(canvas.texts[3].y, 15 + 60);
  EXPECT_EQ(canvas.GetPixel(8, 15 + 19 * 3), PictureCanvas::kIconColour);
}

TEST(CommandPaint, CaptionInAKoreanFontSizedByTheEntryWithTheRightIcon) {
  for (const bool admin : {false, true}) {
    PictureCanvas canvas(300, 40);
    const Rect rect{0, 4, 250, 4 + 24};
    DrawCommandOwnerDrawn(canvas, rect, true, "Extract here", admin);
    ASSERT_EQ(canvas.texts.size(), 1u);
    ASSERT_FALSE(canvas.fonts.empty());
    EXPECT_EQ(canvas.fonts.front().second, 24 - 5);
    EXPECT_FALSE(canvas.fonts.front().first.empty());
    EXPECT_EQ(canvas.texts[0].x, 15 + 4);
    EXPECT_EQ(canvas.texts[0].y, 4 + (24 - 12) / 2);
    const Bitmap& icon = admin ? MenuIconAdmin() : MenuIconNormal();
    const int ix = 19 - 16, iy = canvas.texts[0].y - 1;
    // The shield sits in the lower right of the administrator's icon.
    EXPECT_EQ(canvas.GetPixel(ix + 9, iy + 11), icon.At(9, 11));
    EXPECT_NE(MenuIconAdmin().At(9, 11), MenuIconNormal().At(9, 11));
  }
}

TEST(TransparentBitmap, LeavesTheTransparentColourUnpainted) {
  PictureCanvas canvas(20, 20);
  canvas.FillRect(Rect{0, 0, 20, 20}, 0x123456);
  const Bitmap& icon = MenuIconNormal();
  const uint32_t key = icon.At(0, icon.height - 1);
  DrawTransparentBitmap(canvas, icon, key, 3, 5);
  int painted = 0;
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const uint32_t expected = icon.At(x, y) == key ? 0x123456 : icon.At(x, y);
      EXPECT_EQ(canvas.GetPixel(5 + x, 3 + y), expected);
      painted += icon.At(x, y) != key;
    }
  }
  EXPECT_GT(painted, 50);
  EXPECT_EQ(canvas.GetPixel(4, 3), 0x123456u);
}

}  // namespace
}  // namespace velmor::test
