#pragma once
// Velmor's own pictures, drawn with QPainter: the fallback wherever the desktop's icon theme
// has no icon of the standard name. Drawn here, never taken from another program.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmor::forms {

enum class TOwnPicture {
  Extract,     // a box with an arrow out of it
  NewArchive,  // a page with a plus
  Open,        // an open folder with an arrow
  Add,         // a plus
  Folder,      // a closed folder
  FolderOpen,  // an open folder
  View,        // rows of a detailed list
  Exit,        // a door-like exit sign
  Back,        // an arrow to the left
  File,        // a page
};

// The picture drawn into a transparent pixmap of the given size.
QPixmap DrawOwnPicture(TOwnPicture picture, QSize size);

// An icon of the picture in the usual sizes, with its own hot (QIcon::Active), pressed
// (QIcon::Selected) and disabled forms.
QIcon OwnPictureIcon(TOwnPicture picture);

}  // namespace velmor::forms
