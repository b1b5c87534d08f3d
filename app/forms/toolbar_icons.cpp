/*
 * Maps each toolbar button to a name in the desktop's icon theme and to one of the program's own
 * pictures. ToolbarIcon asks the theme first and uses the own picture only when the theme gives
 * back a null icon.
 */
#include "app/forms/toolbar_icons.h"

#include "app/forms/own_pictures.h"

namespace velmor::forms {

namespace {

// Used only when the theme has no icon under the button's name. Some names differ between the two
// sets: NewAdd becomes NewArchive, FileAdd becomes Add, and Arrow becomes Back.
TOwnPicture OwnPictureOf(TToolbarPicture picture) {
  switch (picture) {
    case TToolbarPicture::Extract: return TOwnPicture::Extract;
    case TToolbarPicture::NewAdd: return TOwnPicture::NewArchive;
    case TToolbarPicture::Open: return TOwnPicture::Open;
    case TToolbarPicture::FileAdd: return TOwnPicture::Add;
    case TToolbarPicture::Folder: return TOwnPicture::Folder;
    case TToolbarPicture::View: return TOwnPicture::View;
    case TToolbarPicture::Exit: return TOwnPicture::Exit;
    case TToolbarPicture::Arrow: return TOwnPicture::Back;
  }
  // Reached only for a value outside the named enumerators, because each of them returns above.
  return TOwnPicture::File;
}

}  // namespace

const char* ToolbarThemeName(TToolbarPicture picture) {
  switch (picture) {
    case TToolbarPicture::Extract: return "archive-extract";
    case TToolbarPicture::NewAdd: return "document-new";
    case TToolbarPicture::Open: return "document-open";
    case TToolbarPicture::FileAdd: return "list-add";
    case TToolbarPicture::Folder: return "folder";
    case TToolbarPicture::View: return "view-list-details";
    case TToolbarPicture::Exit: return "application-exit";
    case TToolbarPicture::Arrow: return "go-previous";
  }
  return "";
}

QIcon ToolbarIcon(TToolbarPicture picture) {
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(ToolbarThemeName(picture)));
  return themed.isNull() ? OwnPictureIcon(OwnPictureOf(picture)) : themed;
}

}  // namespace velmor::forms
