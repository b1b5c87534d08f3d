/*
 * Chooses the icons for the folder tree and the file list. Each icon comes from the desktop theme,
 * with the program's own pictures used when the theme has none. File icons are found by MIME type
 * judged from the name alone and are cached per type.
 */
#include "app/forms/file_icons.h"

#include "app/forms/own_pictures.h"

namespace velmor::forms {

namespace {

QIcon ClosedFolderIcon() {
  const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
  return themed.isNull() ? OwnPictureIcon(TOwnPicture::Folder) : themed;
}

QIcon OpenFolderIcon() {
  const QIcon themed = QIcon::fromTheme(QStringLiteral("folder-open"));
  return themed.isNull() ? OwnPictureIcon(TOwnPicture::FolderOpen) : themed;
}

// Closed in its normal form, open in its selected form.
QIcon FolderNodeIcon(const QIcon& closed, const QIcon& open) {
  QIcon icon;
  // Closed and open pictures are copied at each common size, so the node switches between them
  // when selected at any of these sizes.
  for (const int side : {16, 22, 24, 32, 48}) {
    const QSize size(side, side);
    icon.addPixmap(closed.pixmap(size), QIcon::Normal);
    icon.addPixmap(closed.pixmap(size, QIcon::Disabled), QIcon::Disabled);
    icon.addPixmap(open.pixmap(size), QIcon::Selected);
  }
  return icon;
}

}  // namespace

// folder_ is declared before folderNode_, so it is already built when FolderNodeIcon reads it.
TFileIcons::TFileIcons() : folder_(ClosedFolderIcon()), folderNode_(FolderNodeIcon(folder_, OpenFolderIcon())) {
  const QIcon themed = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  genericFile_ = themed.isNull() ? OwnPictureIcon(TOwnPicture::File) : themed;
}

QIcon TFileIcons::ForFileName(const QString& fileName) {
  // MatchExtension judges by the name only, so the file is never opened.
  const QMimeType type = mimeDatabase_.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  const QString key = type.name();
  // The cache is keyed by type name, so "a.txt" and "b.txt" share one theme lookup.
  if (const auto found = byMimeType_.constFind(key); found != byMimeType_.constEnd()) return found.value();
  QIcon icon = QIcon::fromTheme(type.iconName());
  // The fallback order is the type's own icon, then its generic icon, then the plain file icon.
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) icon = genericFile_;
  byMimeType_.insert(key, icon);
  return icon;
}

}  // namespace velmor::forms
