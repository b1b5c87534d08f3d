/*
 * Builds the modal question shown for dropped or pasted files: three exclusive choices plus OK and
 * Cancel. The caller may disable choices before showing it. showEvent moves the check away from a
 * disabled open choice, and OK ends the modal loop with the code of the checked choice.
 */
#include "app/forms/Zip_AddQ_Unit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

namespace {

// Radio buttons that share a parent are auto-exclusive, so the three choices act as one group
// without a QButtonGroup.
QRadioButton* NewRadioButton(QWidget* owner, const char* objectName, const char* korean) {
  auto* button = new QRadioButton(QString::fromUtf8(korean), owner);  // owned by owner
  button->setObjectName(QString::fromLatin1(objectName));
  return button;
}

}  // namespace

TfrmAddQ::TfrmAddQ(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAddQ"));
  setWindowTitle(QStringLiteral("작업선택"));

  lblHeading = new QLabel(QStringLiteral("원하는 작업을 선택하십시오."), this);
  lblHeading->setObjectName(QStringLiteral("lblHeading"));
  rbOpen = NewRadioButton(this, "rbOpen", "압축 파일 열기");
  rbNew = NewRadioButton(this, "rbNew", "새로 압축하기");
  rbAdd = NewRadioButton(this, "rbAdd", "현재파일에 추가하기");
  // Open is checked by default; showEvent changes that only when the caller has disabled open.
  rbOpen->setChecked(true);

  btnOK = NewDialogButton(this, "btnOK", "확인");
  btnOK->setDefault(true);
  btnCancel = NewDialogButton(this, "btnCancel", "취소");
  connect(btnOK, &QPushButton::clicked, this, &TfrmAddQ::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* choices = new QVBoxLayout;
  choices->setContentsMargins(16, 4, 16, 4);
  for (QRadioButton* button : {rbOpen, rbNew, rbAdd}) choices->addWidget(button);
  auto* buttons = RightAlignedRow({btnOK, btnCancel});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblHeading);
  layout->addLayout(choices);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  TranslateComponent(this);
  QFont bold = lblHeading->font();
  bold.setBold(true);
  lblHeading->setFont(bold);
  CentreOnMainWindowWhenShown(this);
}

void TfrmAddQ::showEvent(QShowEvent* event) {
  // Example: with open and add both disabled, new is checked. The check is set before the base
  // showEvent runs, so the dialog first appears with the offered choice already marked.
  if (!rbOpen->isEnabled()) {
    if (rbAdd->isEnabled()) {
      rbAdd->setChecked(true);
    } else {
      rbNew->setChecked(true);
    }
  }
  QDialog::showEvent(event);
}

// Each branch ends the modal loop with one of the codes declared beside the class; Cancel ends it
// with Rejected through reject instead.
void TfrmAddQ::btnOKClick() {
  if (rbOpen->isChecked()) {
    done(kAddQOpen);
  } else if (rbNew->isChecked()) {
    done(kAddQNew);
  } else if (rbAdd->isChecked()) {
    done(kAddQAdd);
  }
}

}  // namespace velmor::forms
