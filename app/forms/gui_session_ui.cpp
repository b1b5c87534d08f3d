#include "app/forms/gui_session_ui.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "app/forms/app_message_box.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

bool TGuiSessionUI::AskPassword(std::string& password) {
  const QString label = TrText("비밀번호가 설정된 압축파일 입니다.") + u'\n' + TrText("비밀번호를 입력하세요");
  bool accepted = false;
  const QString typed = QInputDialog::getText(QApplication::activeWindow(), QString::fromLatin1(kApplicationTitle),
                                              label, QLineEdit::Password, QString(), &accepted);
  if (!accepted) return false;
  password = typed.toStdString();
  return true;
}

void TGuiSessionUI::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace velmor::forms
