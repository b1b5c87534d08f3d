#pragma once
// The new-archive dialog ("압축하기"): the list of files and folders to put in (browsable
// folder by folder, a folder expanded into its contents when first opened), the archive's
// file name, format, level, password and volume size. The caller prefills it with
// AddItemList, shows it modally and reads the getters after OK. For adding to the shown
// archive the caller switches it to its add form first (UseAddForm).
//
// The rules live in app::TAddListModel and app/dialog_logic/add_list_model.h; the dialog shows them.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_logic/add_list_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor::app {
class Tzip_dm;
}

namespace velmor::common {
class TPrivateTempFolder;
}

namespace velmor::forms {

class TFileIcons;

class TZip_Addcompression_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TZip_Addcompression_Form(QWidget* parent = nullptr);
  ~TZip_Addcompression_Form() override;

  // Appends add-list lines ("name|path|..." or plain paths) below the shown folder; when the
  // name field is empty or only an extension, names the archive after the first line's path.
  // The list is refreshed by the caller (RefreshList) or when the dialog is shown.
  void AddItemList(const std::vector<std::string>& SelectList);
  // The add form: the name field shows archiveName and the format list its format (by its
  // name); name, format, level and passwords are disabled.
  void UseAddForm(const std::string& archiveName);

  int GetCompressionLevel() const;
  // The text of PS_Edit1, also while the chosen format greys it out (OK then refuses).
  std::string GetPassword() const;
  int64_t GetVolumeSize() const;
  // The text of edtFilename.
  std::string FileName() const;
  // The add list (sorted at every refresh).
  const std::vector<std::string>& FListFiles() const { return FList.FListFiles(); }
  const app::TAddListModel& AddList() const { return FList; }

  // Rebuilds the list's rows and the total from the add list.
  void RefreshList();
  // Paths dropped on the dialog: each goes in whole under its own name.
  void AddDroppedPaths(const std::vector<std::string>& paths);

  // Shows the file picker modally and returns its chosen lines (nullopt when cancelled).
  // Replaceable, so that tests can answer it.
  using TPickFiles = std::function<std::optional<std::vector<std::string>>(QWidget* owner)>;
  void SetFilePicker(TPickFiles pick) { pickFiles_ = std::move(pick); }
  // The session the file picker uses: its settings (where the picker opens) and its reading of
  // archives (browsing into them). Without one the picker shows the file system only.
  void UseSession(app::Tzip_dm& session) { session_ = &session; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void ListView1DblClick(QTreeWidgetItem* item);
  void btnAddClick();
  void btnDeleteClick();
  void btnBrowseClick();
  void btnOKClick();
  void Op_ComboBox1Change();
  void cb_SplitSizeChange(int index);
  void cbPasswordClick(bool show);
  // After a row is removed: the name the dialog proposed follows the list's new first item
  // (empty when the list is empty); a name the person typed or browsed to stays.
  void FollowListWithName();

  app::TAddListModel FList;
  // The name field holds the dialog's own proposal (not typed, browsed to, or the add form's).
  bool nameFollowsList_ = true;
  std::unique_ptr<TFileIcons> icons_;
  TPickFiles pickFiles_;
  app::Tzip_dm* session_ = nullptr;
  // Copies of entries the picker took out of archives: kept until the dialog (and with it the
  // adding or new archive, which runs while it lives) ends.
  std::vector<std::unique_ptr<common::TPrivateTempFolder>> extractedFolders_;

  QLabel* lblFiles = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QLabel* lblTotalSize = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QLabel* lblSettings = nullptr;
  QLineEdit* edtFilename = nullptr;
  QPushButton* btnBrowse = nullptr;
  QComboBox* Op_ComboBox1 = nullptr;
  QComboBox* Op_ComboBox2 = nullptr;
  QLineEdit* PS_Edit1 = nullptr;
  QLineEdit* PS_Edit2 = nullptr;
  QCheckBox* cbPassword = nullptr;
  QComboBox* cb_SplitSize = nullptr;
  QComboBox* cb_VolumeType = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace velmor::forms
