#pragma once
// The report of an extraction: the summary line, one row per extracted file with its outcome
// (made as the list shows it), and the choice to open the destination's folder when the report closes.
#include <QDialog>
#include <string>

#include "app/forms/shell_actions.h"
#include "app/session/session_ui.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace velmor::forms {

class TReportRowsModel;

class TZip_Result_Form : public QDialog {
  Q_OBJECT

 public:
  // showInFolder opens the file manager at a file (the folder buttons and double-clicks).
  explicit TZip_Result_Form(TShowInFolder showInFolder = ShowItemInFileManager, QWidget* parent = nullptr);

  // Fills the summary, the rows, the open-folder choice and the file to select.
  void SetReport(const app::TExtractReport& report);

  // Open SelectFile's folder after the window closes; "폴더열기(&F)" clears it.
  bool OpenFolder() const { return FOpenFolder; }
  void SetOpenFolder(bool Value) { FOpenFolder = Value; }
  std::string SelectFile;

 private:
  void Button1Click();
  void ListView1DblClick();

  TShowInFolder showInFolder_;
  bool FOpenFolder = true;
  bool rowsOnDisk_ = true;
  QLabel* Label1 = nullptr;
  QTreeView* ListView1 = nullptr;
  TReportRowsModel* rowsModel_ = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace velmor::forms
