/*
 * Builds the two 13x13 menu icons once and paints the preview entry and owner-drawn commands
 * through ICanvas. Every paint starts with FillBackground, then places icons with
 * DrawTransparentBitmap and text with DrawText. MeasurePreview fixes the row height that
 * DrawPreviewPlain later lays its rows out by, so the plain preview expects a measurement first.
 * The owner-drawn variants use fixed offsets instead and ignore that height.
 */
#include "shellext/menu_painter.h"

#include <algorithm>

namespace velmor::shell {
namespace {

// No shape drawn below covers the bottom-left pixel (0, 12), so TransparentOf reads this colour
// back for both icons.
constexpr uint32_t kKey = 0xFF00FF;    // transparent
constexpr uint32_t kBox = 0xC08A2E;    // the box
constexpr uint32_t kEdge = 0x5A3D10;   // its outline
constexpr uint32_t kZip = 0xF2F2F2;    // the zipper
constexpr uint32_t kShield = 0x2E6BC0; // the administrator's shield

Bitmap MakeIcon(bool admin) {
  // A 13x13 grid of 169 pixels, all transparent, so anything not set below stays unpainted.
  Bitmap b{13, 13, std::vector<uint32_t>(169, kKey)};
  auto set = [&b](int x, int y, uint32_t c) { b.pixels[static_cast<size_t>(y) * 13 + x] = c; };
  for (int y = 2; y <= 11; ++y) {
    // The box spans columns 1..11 and rows 2..11; border cells get the outline colour, inner cells
    // the box colour.
    for (int x = 1; x <= 11; ++x) set(x, y, (x == 1 || x == 11 || y == 2 || y == 11) ? kEdge : kBox);
  }
  // Column 6 on odd rows 3..9 and column 5 on even rows 4..10 alternate into a zigzag zipper.
  for (int y = 3; y <= 10; y += 2) set(6, y, kZip);
  for (int y = 4; y <= 10; y += 2) set(5, y, kZip);
  if (admin) {
    for (int y = 6; y <= 12; ++y) {
      // Rows 6..9 are 7 pixels wide (half 3); then the shield narrows: row 10 spans x 7..11, row
      // 11 x 8..10, row 12 only x 9. The x <= 12 bound keeps the wide rows inside the 13-pixel
      // width.
      const int half = y < 10 ? 3 : 12 - y;
      for (int x = 9 - half; x <= 9 + half && x <= 12; ++x) set(x, y, kShield);
    }
  }
  return b;
}

const std::string kKoreanFont = "NanumGothic";

}  // namespace

const Bitmap& MenuIconNormal() {
  // Built on the first call and kept for the program's lifetime; callers get a reference to the
  // one instance.
  static const Bitmap icon = MakeIcon(false);
  return icon;
}

const Bitmap& MenuIconAdmin() {
  static const Bitmap icon = MakeIcon(true);
  return icon;
}

// y comes before x in the parameters; each pixel is written at canvas coordinates one by one, with
// no clipping here.
void DrawTransparentBitmap(ICanvas& canvas, const Bitmap& bitmap, uint32_t transparent, int y, int x) {
  for (int row = 0; row < bitmap.height; ++row) {
    for (int col = 0; col < bitmap.width; ++col) {
      const uint32_t c = bitmap.At(col, row);
      if (c != transparent) canvas.SetPixel(x + col, y + row, c);
    }
  }
}

static uint32_t TransparentOf(const Bitmap& b) { return b.At(0, b.height - 1); }

PreviewSize MeasurePreview(ICanvas& canvas, const std::string& title, const std::vector<std::string>& names) {
  PreviewSize size;
  int metric = 0;
  // The same empty-name, zero-size selection DrawCommandOwnerDrawn restores at its end.
  canvas.SelectFont("", 0);
  // A reported height of 22 gives 22-pixel rows; 12 or a failed query gives 18. With title width
  // 100 and names 80 and 130: width max(124, 108, 158) = 158, height 3 * 22 = 66.
  size.rowHeight = canvas.MenuFontMetrics(&metric) ? std::max(metric, kMinimumRowHeight) : kMinimumRowHeight;
  size.width = canvas.TextWidth(title.c_str()) + 24;
  size.height = size.rowHeight;
  for (const std::string& name : names) {
    size.width = std::max(size.width, canvas.TextWidth(name.c_str()) + 28);
    size.height += size.rowHeight;
  }
  return size;
}

TextColours FillBackground(ICanvas& canvas, const Rect& rect, bool selected) {
  TextColours c;
  c.background = canvas.Colour(selected ? SystemColour::Highlight : SystemColour::Menu);
  c.text = canvas.Colour(selected ? SystemColour::HighlightText : SystemColour::MenuText);
  canvas.FillRect(rect, c.background);
  return c;
}

void DrawPreviewPlain(ICanvas& canvas, const Rect& rect, bool selected, const std::string& title,
                      const std::vector<std::string>& names, int rowHeight) {
  const TextColours colours = FillBackground(canvas, rect, selected);
  const Bitmap& icon = MenuIconNormal();
  // One height, taken from the title, centres every row's text: rowHeight 22 and text height 14
  // put each text 4 pixels below its row top.
  const int h = canvas.TextHeight(title.c_str());
  constexpr int kIconSize = 16;
  // The 13-pixel icon is centred in the title row at x 4, and the title starts at 13 + 6 = 19.
  DrawTransparentBitmap(canvas, icon, TransparentOf(icon), rect.top + (rowHeight - icon.height) / 2, 4);
  canvas.DrawText(icon.width + 6, rect.top + (rowHeight - h) / 2, title.c_str(), colours.text, colours.background);
  for (size_t n = 0; n < names.size(); ++n) {
    const int rowTop = rect.top + rowHeight * static_cast<int>(n + 1);
    canvas.DrawFileIcon(10, rowTop + (rowHeight - kIconSize) / 2, names[n].c_str());
    // Names start at x 28, the same 28 MeasurePreview adds to the widest name, after a 16-pixel
    // file icon at x 10.
    canvas.DrawText(28, rowTop + (rowHeight - h) / 2, names[n].c_str(), colours.text, colours.background);
  }
}

void DrawPreviewOwnerDrawn(ICanvas& canvas, const Rect& rect, bool selected, const std::string& title,
                           const std::vector<std::string>& names) {
  const TextColours colours = FillBackground(canvas, rect, selected);
  const Bitmap& icon = MenuIconNormal();
  const int y0 = rect.top + 5;
  DrawTransparentBitmap(canvas, icon, TransparentOf(icon), y0 - 2, 4);
  canvas.DrawText(icon.width + 6, y0, title.c_str(), colours.text, colours.background);
  for (size_t n = 0; n < names.size(); ++n) {
    const int k = static_cast<int>(n + 1);
    // File icons step 19 pixels per row and names 20, both from y0, so row k's icon top is k
    // pixels above its text top.
    canvas.DrawFileIcon(8, y0 + 19 * k, names[n].c_str());
    canvas.DrawText(28, y0 + 20 * k, names[n].c_str(), colours.text, colours.background);
  }
}

void DrawCommandOwnerDrawn(ICanvas& canvas, const Rect& rect, bool selected, const std::string& caption,
                           bool administrator) {
  const TextColours colours = FillBackground(canvas, rect, selected);
  // The font size is the entry height less 5; a 24-pixel entry gives 19.
  canvas.SelectFont(kKoreanFont.c_str(), rect.Height() - 5);
  const int textHeight = canvas.TextHeight(caption.c_str());
  const int y = rect.top + (rect.Height() - textHeight) / 2;
  // Text starts past the check-mark column and the frame; the icon goes 16 pixels left of it,
  // leaving 3 pixels after its 13.
  const int x = rect.left + canvas.CheckMarkWidth() + canvas.FrameWidth();
  const Bitmap& icon = administrator ? MenuIconAdmin() : MenuIconNormal();
  DrawTransparentBitmap(canvas, icon, TransparentOf(icon), y - 1, x - 16);
  canvas.DrawText(x, y, caption.c_str(), colours.text, colours.background);
  // Restores the default font so later measuring on the same canvas is not done in the Korean
  // font.
  canvas.SelectFont("", 0);
}

}  // namespace velmor::shell
