#pragma once
// The file picker of the new-archive dialog ("파일추가"): a folder tree, a location list, and
// the files of the shown folder as icons with thumbnails of pictures (or as a list or
// details), kept in step with each other. "열기" hands the chosen files and folders over as
// add-list lines (FSelectList), or opens a folder typed into the name field; Enter on a folder
// opens it. A picker opens where the last one was (kept in the settings when it has a
// session).
//
// With a session, an archive that Velmor reads opens like a folder (double-click or Enter):
// its folders and files are listed, ".." leads back out, and the location list shows the chain
// down into it (".../x.zip/inner"). Entries chosen inside it are extracted into a private
// folder (0700) made for this picker, and the lines name those copies; whoever adds them keeps
// the folder (TakeExtractedFolder) until the adding is done, and it is removed with everything
// in it when let go.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QItemSelectionModel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QStandardItemModel;
class QTreeView;

namespace velmor::app {
class Tzip_dm;
class TPickerArchive;
}  // namespace velmor::app

namespace velmor::common {
class TPrivateTempFolder;
}

namespace velmor::forms {

class TFileIcons;
class TThumbnailModel;

// The picker's view styles, in the order of its view menu.
enum TPickerView : int { pvExtraLargeIcons, pvLargeIcons, pvMediumIcons, pvSmallIcons, pvList, pvDetails };

class TZip_NewAdd_Form : public QDialog {
  Q_OBJECT

 public:
  // session (may be null) gives the settings, the code page of names and the formats read.
  explicit TZip_NewAdd_Form(QWidget* parent = nullptr, app::Tzip_dm* session = nullptr);
  ~TZip_NewAdd_Form() override;

  // The chosen items after "열기": name|path|subfolder flag|1, one line each.
  const std::vector<std::string>& FSelectList() const { return selectList_; }
  // The private folder holding the entries chosen inside an archive (null when none were):
  // the caller keeps it while the lines are in use.
  std::unique_ptr<common::TPrivateTempFolder> TakeExtractedFolder();
  // For entries chosen inside an archive: the path beside the archive that the first chosen
  // entry would have on disk (its name in the archive's folder), to name a new archive after
  // it instead of after the private copy. Empty otherwise.
  const std::string& NameHint() const { return nameHint_; }

  // The folder the list shows, and showing another one; a path that goes on inside an archive
  // file (".../x.zip/docs") shows that folder of the archive.
  std::string ShownFolder() const;
  void ShowFolder(const std::string& folder);
  // True while the list shows a folder inside an archive.
  bool InArchive() const;
  // Selects the list's items of these paths (those of the shown folder), replacing the
  // selection.
  void SelectPaths(const std::vector<std::string>& paths);
  // The paths of the selected items, in list order (".." left out).
  std::vector<std::string> SelectedPaths() const;
  // True once the shown folder's contents are listed.
  bool FolderLoaded() const;

  void SetView(int view);
  int View() const { return view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The name field holds a typed path rather than the chosen names: a folder is opened, a
  // file is chosen (the picker closes); true when the text was such a typed path.
  bool OpenTypedPath();
  void CreateControls();
  void CreateViewMenu();
  void ShownFolderChanged();
  void FillLocations();
  void UpFolder();
  void NewFolder();
  void SelectionChanged();
  void ItemDoubleClicked(const QModelIndex& index);
  void Button1Click();
  bool IsParentItem(const QModelIndex& index) const;
  // Whether a row opens like a folder: a folder, "..", or an archive file that can be read.
  bool OpensLikeFolder(const QModelIndex& index) const;
  bool IsReadableArchive(const QString& path) const;
  QString PathOf(const QModelIndex& index) const;
  // The selected rows (column 0, list order, ".." left out) of the model shown.
  std::vector<QModelIndex> SelectedRows() const;
  // The names of the selected rows as the name field shows them.
  std::vector<std::string> SelectedNames() const;
  QItemSelectionModel* ShownSelection() const;

  // Inside an archive: shows folder ("" or "a/b/") of file, opening the archive when it is not
  // the one open; false (nothing changes) when it cannot be read or has no such folder.
  bool ShowArchiveFolder(const QString& file, const std::string& folder);
  // Back to the file system's models (the archive is let go).
  void LeaveArchive();
  // Extracts the chosen entries and makes their lines; false when that failed (said).
  bool ChooseInArchive();

  app::Tzip_dm* session_ = nullptr;
  std::unique_ptr<TFileIcons> icons_;
  std::unique_ptr<app::TPickerArchive> archive_;
  std::string archiveFolder_;  // the shown folder inside archive_: "" or "a/b/"
  std::unique_ptr<common::TPrivateTempFolder> extracted_;
  std::string nameHint_;
  QStandardItemModel* archiveModel_ = nullptr;
  QItemSelectionModel* archiveSelection_ = nullptr;
  std::vector<std::string> selectList_;
  QString shownFolder_;
  int view_ = pvMediumIcons;
  bool loaded_ = false;

  QFileSystemModel* folders_ = nullptr;  // the tree's folders
  QFileSystemModel* files_ = nullptr;    // the shown folder's items
  TThumbnailModel* thumbnails_ = nullptr;
  QItemSelectionModel* selection_ = nullptr;

  QTreeView* JamShellTree1 = nullptr;
  QComboBox* JamShellCombo1 = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QListView* JamShellList1 = nullptr;     // icons and list
  QTreeView* JamShellDetails = nullptr;  // details
  QToolButton* imgUpFolder = nullptr;
  QToolButton* imgNewFolder = nullptr;
  QToolButton* imgMenu = nullptr;
  QMenu* pmView = nullptr;
  QActionGroup* viewGroup_ = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QCheckBox* cbRecursion = nullptr;
  QCheckBox* cbFullPath = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace velmor::forms
