#pragma once
// The question "작업선택" about files dropped on (or pasted into) the main window: open the
// dropped archive, make a new archive of what was dropped, or add it to the shown archive.
// The caller disables the choices it does not offer; the modal result is 100, 101, 102 or
// Rejected.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace velmor::forms {

inline constexpr int kAddQOpen = 100;
inline constexpr int kAddQNew = 101;
inline constexpr int kAddQAdd = 102;

class TfrmAddQ : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAddQ(QWidget* parent = nullptr);

  QRadioButton* rbOpen = nullptr;
  QRadioButton* rbNew = nullptr;
  QRadioButton* rbAdd = nullptr;

 protected:
  // The first offered choice of open, add, new is checked when open is not offered.
  void showEvent(QShowEvent* event) override;

 private:
  void btnOKClick();

  QLabel* lblHeading = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace velmor::forms
