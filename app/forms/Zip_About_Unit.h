#pragma once
// The about box: the program's icon, name and version, and the maker's notice. A click
// anywhere on it, or "확인", closes it.
#include <QDialog>

class QLabel;
class QPushButton;

namespace velmor::forms {

// The program's version, set once in the build (the project's VERSION).
QString ProgramVersion();

class TZip_About_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TZip_About_Form(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* Image1 = nullptr;
  QLabel* lbVersion = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* btnOK = nullptr;
};

}  // namespace velmor::forms
