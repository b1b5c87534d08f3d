/*
 * A modal prompt for an archive password: a masked field with OK and Cancel wired to accept and
 * reject, plus a bold warning line that stays hidden until ShowRejected reveals it when the caller
 * asks again after a wrong password. The caller reads the typed text through Password once exec
 * returns, and the destructor empties the field.
 */
#include "app/forms/Zip_PassWord_Unit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

namespace {

constexpr int kEditWidth = 260;

}  // namespace

TZip_PassWord_Form::TZip_PassWord_Form(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Zip_PassWord_Form"));
  setWindowTitle(QStringLiteral("비밀번호가 설정된 압축파일 입니다."));
  // Only the title bar and close box are shown, and the prompt stays above other windows so it
  // cannot end up hidden behind them.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);

  lblRejected = new QLabel(QStringLiteral("비밀번호가 틀렸습니다. 다시 입력하세요."), this);
  lblRejected->setObjectName(QStringLiteral("lblRejected"));
  QFont bold = lblRejected->font();
  bold.setBold(true);
  lblRejected->setFont(bold);
  // The warning stays hidden until ShowRejected is called; the fixed-size constraint then resizes
  // the dialog to fit the extra line.
  lblRejected->setVisible(false);
  Label1 = new QLabel(QStringLiteral("비밀번호를 입력하세요"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setEchoMode(QLineEdit::Password);
  Edit1->setMinimumWidth(kEditWidth);
  Label1->setBuddy(Edit1);
  btnOK = NewDialogButton(this, "btnOK", "확인");
  // This is the default button, so Enter in the field accepts the dialog.
  btnOK->setDefault(true);
  btnCancel = NewDialogButton(this, "btnCancel", "취소");
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = RightAlignedRow({btnOK, btnCancel});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblRejected);
  layout->addWidget(Label1);
  layout->addWidget(Edit1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a single border: not resizable

  TranslateComponent(this);
  CentreOnMainWindowWhenShown(this);
}

TZip_PassWord_Form::~TZip_PassWord_Form() {
  // Leave no copy of the password in the field's buffer.
  Edit1->clear();
}

std::string TZip_PassWord_Form::Password() const { return Edit1->text().toStdString(); }

void TZip_PassWord_Form::ShowRejected() { lblRejected->setVisible(true); }

}  // namespace velmor::forms
