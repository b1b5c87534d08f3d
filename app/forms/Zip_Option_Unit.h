#pragma once
// The options dialog "환경설정": one row per archive extension with the desktop's type name and
// the program that opens it now; a click on a row hands the extension to Velmor or gives it
// back, and the two buttons do it for all. The association work is the integration layer's;
// this window chooses and shows. What could not be done is said in a message box.
#include <QDialog>
#include <filesystem>
#include <string>

#include "integration/option_list.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor::forms {

class TZip_Option_Form : public QDialog {
  Q_OBJECT

 public:
  // programPath: the program whose folder holds the icon library, and whose open command is
  // written; language: for the programs' localised names.
  explicit TZip_Option_Form(QWidget* parent = nullptr, std::filesystem::path programPath = {},
                            std::string language = {});

  // Rebuilds every row (shown, and after each all-button).
  void FillList();

 private:
  void ListView1Click(QTreeWidgetItem* row);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void RefreshRow(QTreeWidgetItem* row);
  void ReportProblems(const integration::DesktopIntegration& target);
  integration::DesktopIntegrationSetup IntegrationSetup() const;

  std::filesystem::path programPath_;
  std::string language_;
  integration::OptionExtensions FExtIconList;
  QTreeWidget* ListView1 = nullptr;
  QTreeWidgetItem* group_ = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
};

}  // namespace velmor::forms
