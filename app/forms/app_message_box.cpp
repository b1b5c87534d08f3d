#include "app/forms/app_message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/forms/message_box_placement.h"
#include "app/forms/message_font.h"

namespace velmor::forms {

namespace {

constexpr const char* kAutoCloseVariable = "VELMOR_TEST_AUTOCLOSE_MESSAGES";

// Moves the box over its owner's window when it is shown, once its own size is known.
class CentreOverOwner : public QObject {
 public:
  CentreOverOwner(QWidget* box, QWidget* owner) : QObject(box), owner_(owner) { box->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !owner_) return false;
    // The box settles its size in its own show handling, so let that run first; the window
    // reaches the screen only after this event, already in its place.
    watched->removeEventFilter(this);
    QCoreApplication::sendEvent(watched, event);
    auto* box = static_cast<QWidget*>(watched);
    const QRect main = owner_->frameGeometry();
    const QSize frame = box->frameGeometry().size();
    const TBoxOrigin origin =
        CentreOverMainWindow(main.left(), main.top(), main.width(), main.height(), frame.width(), frame.height());
    box->move(origin.Left, origin.Top);
    return true;
  }

 private:
  QWidget* owner_;
};

// For automated runs: closes the box right after it appears (see the header).
void ArrangeAutoClose(QMessageBox& box) {
  const char* value = std::getenv(kAutoCloseVariable);
  if (!value || !*value) return;
  std::fprintf(stderr, "%s\n", box.text().toLocal8Bit().constData());
  const bool answerYes = QByteArray(value).toLower() == "yes";
  QTimer::singleShot(0, &box, [&box, answerYes] {
    QAbstractButton* button = answerYes ? box.button(QMessageBox::Yes) : nullptr;
    if (!button) button = box.button(QMessageBox::Ok);
    if (!answerYes || !button) button = box.escapeButton() ? box.escapeButton() : button;
    if (button) {
      button->click();
    } else {
      box.reject();
    }
  });
}

QMessageBox::StandardButton Run(QMessageBox& box) {
  box.setWindowTitle(QString::fromLatin1(kApplicationTitle));
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setFont(MessageFont());
  ArrangeAutoClose(box);
  box.exec();
  // QMessageBox::exec reports the escape button when the box is closed by its frame.
  return box.standardButton(box.clickedButton());
}

}  // namespace

QMessageBox::StandardButton AppMessageBox(QWidget* owner, const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QWidget* mainWindow = owner ? owner->window() : nullptr;
  QMessageBox box(icon, QString::fromLatin1(kApplicationTitle), text, buttons, mainWindow);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (mainWindow) new CentreOverOwner(&box, mainWindow);  // a child of the box, freed with it
  return Run(box);
}

void ShowPlainMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok);
  Run(box);
}

}  // namespace velmor::forms
