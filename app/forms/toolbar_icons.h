#pragma once
// The toolbar's pictures: the desktop's icon theme by standard freedesktop names, with
// Velmor's own pictures where the theme has none.
#include <QIcon>

namespace velmor::forms {

enum class TToolbarPicture { Extract, NewAdd, Open, FileAdd, Folder, View, Exit, Arrow };

// The theme's name for a button's picture ("archive-extract", "document-new", ...).
const char* ToolbarThemeName(TToolbarPicture picture);

// The theme's icon of that name, or Velmor's own picture of the button.
QIcon ToolbarIcon(TToolbarPicture picture);

}  // namespace velmor::forms
