#pragma once
// The file picker of the new-archive dialog ("파일추가"): a folder tree, a location list, and
// the files of the shown folder as icons with thumbnails of pictures (or as a list or
// details), kept in step with each other. "열기" hands the chosen files and folders over as
// add-list lines (FSelectList), or opens a folder typed into the name field; Enter on a folder
// opens it. A picker opens where the last one was.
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
class QTreeView;

namespace velmor::forms {

class TFileIcons;
class TThumbnailModel;

// The picker's view styles, in the order of its view menu.
enum TPickerView : int { pvExtraLargeIcons, pvLargeIcons, pvMediumIcons, pvSmallIcons, pvList, pvDetails };

class TZip_NewAdd_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TZip_NewAdd_Form(QWidget* parent = nullptr);
  ~TZip_NewAdd_Form() override;

  // The chosen items after "열기": name|path|subfolder flag|1, one line each.
  const std::vector<std::string>& FSelectList() const { return selectList_; }

  // The folder the list shows, and showing another one.
  std::string ShownFolder() const;
  void ShowFolder(const std::string& folder);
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
  QString PathOf(const QModelIndex& index) const;

  std::unique_ptr<TFileIcons> icons_;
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
