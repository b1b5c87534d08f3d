/*
 * TThumbnailModel passes every role of the file-system model through unchanged except the first
 * column's decoration. There folders get the folder icon, pictures a square thumbnail of side_
 * pixels, and other files their type's icon. Thumbnails are cached by path, failures included, and
 * the cache is emptied whenever the size changes.
 */
#include "app/forms/thumbnail_model.h"

#include <QFileSystemModel>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include "app/forms/file_icons.h"

namespace velmor::forms {

bool IsThumbnailPicture(const QString& fileName) {
  // The text after the last dot, lower-cased: "photo.JPG" gives "jpg"; with no dot it is the whole
  // name, which the next line catches.
  const QString suffix = fileName.section(u'.', -1).toLower();
  if (suffix == fileName.toLower()) return false;  // no extension
  static const QStringList kPictures = {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("ico"),
                                        QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
  return kPictures.contains(suffix);
}

TThumbnailModel::TThumbnailModel(QFileSystemModel& files, TFileIcons& icons, QObject* parent)
    : QIdentityProxyModel(parent), files_(files), icons_(icons) {
  setSourceModel(&files);
}

void TThumbnailModel::SetThumbnailSize(int side) {
  if (side == side_) return;
  side_ = side;
  thumbnails_.clear();
  // The change is announced for the rows under the proxy's root only, so views redraw those icons
  // at the new size.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DecorationRole || index.column() != 0) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  if (files_.isDir(source)) return icons_.Folder();
  const QString name = files_.fileName(source);
  // A side of 0 or less turns thumbnails off, leaving type icons only.
  if (side_ > 0 && IsThumbnailPicture(name)) {
    const QIcon thumbnail = Thumbnail(files_.filePath(source));
    if (!thumbnail.isNull()) return thumbnail;
  }
  return icons_.ForFileName(name);
}

QIcon TThumbnailModel::Thumbnail(const QString& path) const {
  // A hit, even the null icon of an unreadable file, skips reading; entries leave the cache only
  // when the size changes.
  if (const auto found = thumbnails_.constFind(path); found != thumbnails_.constEnd()) return found.value();
  QImageReader reader(path);
  QSize size = reader.size();
  if (size.isValid()) {
    // When the header gives dimensions the reader decodes straight to the fitted size: 800 x 600
    // at side 64 gives 64 x 48; expandedTo keeps at least 1 x 1 for extreme proportions.
    size.scale(side_, side_, Qt::KeepAspectRatio);
    reader.setScaledSize(size.expandedTo(QSize(1, 1)));
  }
  const QImage picture = reader.read();
  QIcon icon;
  if (!picture.isNull()) {
    // The picture centred in a square, so that every item takes the same room.
    QPixmap square(side_, side_);
    square.fill(Qt::transparent);
    // The picture is scaled again only when no size was known beforehand or it still exceeds the
    // square.
    const QImage scaled = picture.size().boundedTo(QSize(side_, side_)) == picture.size() && size.isValid()
                              ? picture
                              : picture.scaled(side_, side_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    // Centring with integer offsets: 64 x 48 in a 64 square is drawn at 0, 8.
    painter.drawImage((side_ - scaled.width()) / 2, (side_ - scaled.height()) / 2, scaled);
    painter.end();
    icon = QIcon(square);
  }
  // Unreadable pictures keep their type's icon; remember that too.
  thumbnails_.insert(path, icon);
  return icon;
}

}  // namespace velmor::forms
