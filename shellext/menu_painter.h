#pragma once
// Measuring and painting the owner-drawn entries against a canvas: the preview entry (a title
// row and one row per file name, each with its file-type icon) and, where entries are
// owner-drawn, the commands with their icon and caption.
#include <string>
#include <vector>

#include "shellext/shell_interfaces.h"

namespace velmor::shell {

// A small picture, 0xRRGGBB per pixel, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The menu's 13x13 icons: an archive box (normal) and the same with a shield (administrator).
// Their bottom-left pixel is the transparent colour.
const Bitmap& MenuIconNormal();
const Bitmap& MenuIconAdmin();

// Copies the bitmap to (x, y) at its own size, leaving the pixels of `transparent` unpainted.
void DrawTransparentBitmap(ICanvas& canvas, const Bitmap& bitmap, uint32_t transparent, int y, int x);

inline constexpr int kMinimumRowHeight = 18;

struct PreviewSize {
  int width = 0;
  int height = 0;
  int rowHeight = 0;
};

// The preview's size: rows of the menu height (at least 18; 18 when the canvas cannot tell the
// metrics), one for the title and one per name; width the larger of title + 24 and the widest
// name + 28.
PreviewSize MeasurePreview(ICanvas& canvas, const std::string& title, const std::vector<std::string>& names);

// The common start of every paint: the rectangle filled in the selection's colours. Answers the
// text and background colours.
struct TextColours {
  uint32_t text = 0;
  uint32_t background = 0;
};
TextColours FillBackground(ICanvas& canvas, const Rect& rect, bool selected);

// The preview in the plain variant: rows of rowHeight, everything centred in its row.
void DrawPreviewPlain(ICanvas& canvas, const Rect& rect, bool selected, const std::string& title,
                      const std::vector<std::string>& names, int rowHeight);

// The preview in the owner-drawn variant: fixed row steps from the top.
void DrawPreviewOwnerDrawn(ICanvas& canvas, const Rect& rect, bool selected, const std::string& title,
                           const std::vector<std::string>& names);

// An owner-drawn command: its caption in a Korean font as high as the entry allows, vertically
// centred, after the check-mark column, and its icon just left of it.
void DrawCommandOwnerDrawn(ICanvas& canvas, const Rect& rect, bool selected, const std::string& caption,
                           bool administrator);

}  // namespace velmor::shell
