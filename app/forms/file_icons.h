#pragma once
// Icons of folders and files as the tree and the list show them: the desktop's icon theme
// ("folder", "folder-open", and the icon of each file's type found by its name alone through
// shared-mime-info), with Velmor's own pictures where the theme has none. No file is read.
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

namespace velmor::forms {

class TFileIcons {
 public:
  TFileIcons();

  // A closed folder, as the list shows folder rows.
  const QIcon& Folder() const { return folder_; }
  // A closed folder whose selected form (QIcon::Selected) is an open folder, as the tree
  // shows its nodes.
  const QIcon& FolderNode() const { return folderNode_; }

  // The icon of a file's type judged by its name (and extension) only. Cached per type.
  QIcon ForFileName(const QString& fileName);

 private:
  QMimeDatabase mimeDatabase_;
  QHash<QString, QIcon> byMimeType_;
  QIcon folder_;
  QIcon folderNode_;
  QIcon genericFile_;
};

}  // namespace velmor::forms
