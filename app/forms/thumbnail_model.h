#pragma once
// The items of a folder as the file picker shows them: the icon of each item's type judged by
// its name, and, while thumbnails are on, pictures (BMP, PNG, ICO, GIF, JPG) scaled into a
// square of the thumbnail size. Sits over a QFileSystemModel.
#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>

class QFileSystemModel;

namespace velmor::forms {

class TFileIcons;

class TThumbnailModel : public QIdentityProxyModel {
 public:
  TThumbnailModel(QFileSystemModel& files, TFileIcons& icons, QObject* parent = nullptr);

  // The side of the thumbnails' square; 0 shows icons only.
  void SetThumbnailSize(int side);
  int ThumbnailSize() const { return side_; }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QIcon Thumbnail(const QString& path) const;

  QFileSystemModel& files_;
  TFileIcons& icons_;
  int side_ = 0;
  mutable QHash<QString, QIcon> thumbnails_;  // by path, for the current size
};

// Whether a file's name marks a picture that gets a thumbnail.
bool IsThumbnailPicture(const QString& fileName);

}  // namespace velmor::forms
