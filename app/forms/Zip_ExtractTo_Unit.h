#pragma once
// The extract-to dialog: where and how to extract the open archive. The destination comes
// from a folder tree (or is typed), with the duplicate policy and three options; the caller
// reads them through the getters and extracts.
#include <QDialog>
#include <string>

#include "app/session/zip_dm_unit.h"
#include "app/settings/settings_store.h"

class QCheckBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeView;

namespace velmor::forms {

class TZip_ExtractTo_Form : public QDialog {
  Q_OBJECT

 public:
  // archiveName: the open archive's file (its folder is selected at the start, its name
  // names the folder to create).
  explicit TZip_ExtractTo_Form(const std::string& archiveName, QWidget* parent = nullptr);

  std::string GetDestination() const;
  void SetDestination(const std::string& Value);
  // 0 ask, 1 skip, 2 overwrite, 3 new name; 0 when no choice is selected.
  app::TExtract_Q_Type GetDuplicateAction() const;
  bool GetUseTree() const;
  bool GetOpenFolder() const;

  // The tree's selected folder (empty when none), and selecting one.
  std::string SelectedFolder() const;
  void SelectFolder(const std::string& folder);

  // "최근 위치" offers the archive's folder and the last destinations kept in store; accepting
  // the dialog puts the chosen folder first there. Without a store only the archive's folder.
  void UseRecentDestinations(settings::SettingsStore& store) { recent_ = &store; }
  // Takes a place offered under "최근 위치": an existing folder is selected in the tree (the
  // destination rule applies), any other path becomes the destination as it is.
  void ChooseRecentFolder(const std::string& folder);
  // "바탕 화면": the desktop folder the desktop names (XDG), or the home folder without one.
  static std::string DesktopFolder();

 protected:
  void done(int result) override;

 private:
  void FillRecentMenu();
  QToolButton* NewPlaceButton(const char* name, const char* caption, const QIcon& icon);
  void ApplyDestinationRule();
  void btnNewFolderClick();

  std::string archiveName_;
  settings::SettingsStore* recent_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* lblDestination = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* btnLinks = nullptr;
  QToolButton* btnDesktop = nullptr;
  QToolButton* btnLibrary = nullptr;
  QToolButton* btnComputer = nullptr;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* JamShellTree1 = nullptr;
  QPushButton* btnNewFolder = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbAsk = nullptr;
  QRadioButton* rbSkip = nullptr;
  QRadioButton* rbOverwrite = nullptr;
  QRadioButton* rbNewName = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace velmor::forms
