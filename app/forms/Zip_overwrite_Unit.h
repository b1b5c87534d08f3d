#pragma once
// The duplicate-file dialog: a file already stands where an entry is about to be extracted.
// It shows the existing file (a link that opens its folder), both files' sizes and times with
// the type's icon, and asks to overwrite, keep the existing file, or store the entry under a
// new name; "취소" stops the whole extraction. The close box keeps the current choice.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "app/forms/shell_actions.h"
#include "engine/compression_item.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velmor::forms {

class TZip_OverWrite_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TZip_OverWrite_Form(TShowInFolder showInFolder = ShowItemInFileManager, QWidget* parent = nullptr);

  // Fills the dialog for the existing file AoriFileName (full path), the icon of AFileName's
  // type, and the entry's size and time (as stored), then shows it modally.
  void OverWriteShow(const std::string& AoriFileName, const std::string& AFileName, uint64_t AFilesize,
                     engine::FileTime ALastDate);
  // The filling step of OverWriteShow alone.
  void FillFor(const std::string& AoriFileName, const std::string& AFileName, uint64_t AFilesize,
               engine::FileTime ALastDate);

  // 0 overwrite, 1 keep the existing file, 2 new name, 3 stop.
  int SelButton_Num() const { return FSelButton_Num; }
  // "모든 파일 적용": the answer holds for every further clash of the extraction.
  bool ApplyToAll() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void btnCancelClick();

  TShowInFolder showInFolder_;
  std::string FFileName;
  int FSelButton_Num = 0;

  QLabel* lblTitle = nullptr;
  QLabel* LinkExplorer = nullptr;
  QLabel* lblPath = nullptr;
  QLabel* imgIcon1 = nullptr;
  QLabel* Size_Label1 = nullptr;
  QLabel* LastDate_label1 = nullptr;
  QLabel* imgIcon2 = nullptr;
  QLabel* size_Label2 = nullptr;
  QLabel* LastDate_label2 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

// A Windows file time as the calendar time it encodes, without time-zone conversion, in the
// user's locale's short date and time form; empty when it is 0 (no time) or out of range.
QString StoredFileTimeText(engine::FileTime time);

}  // namespace velmor::forms
