#pragma once
// The password prompt of an encrypted archive: one masked field, "확인" and "취소" (Escape
// cancels). The typed text is read once by the caller and goes only to the archive object.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmor::forms {

class TZip_PassWord_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TZip_PassWord_Form(QWidget* parent = nullptr);
  ~TZip_PassWord_Form() override;

  // The text of Edit1.
  std::string Password() const;

  // Shows above the field that the password given before was wrong (the dialog asks again).
  void ShowRejected();

 private:
  QLabel* lblRejected = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace velmor::forms
