#include "app/forms/dialog_placement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "app/forms/message_box_placement.h"

namespace velmor::forms {

namespace {

// Centres its window over the main window (or the screen) whenever the window is shown.
class TCentreWhenShown : public QObject {
 public:
  TCentreWhenShown(QWidget* window, bool overMainWindow) : QObject(window), overMainWindow_(overMainWindow) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || busy_) return false;
    // The window settles its size in its own show handling: let that run first.
    busy_ = true;
    QCoreApplication::sendEvent(watched, event);
    busy_ = false;
    Centre(static_cast<QWidget*>(watched));
    return true;
  }

 private:
  void Centre(QWidget* window) const {
    const QSize frame = window->frameGeometry().size();
    QRect area;
    if (QWidget* main = overMainWindow_ ? VisibleMainWindow() : nullptr; main && main != window) {
      area = main->frameGeometry();
    } else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
      area = screen->availableGeometry();
    } else {
      return;
    }
    const TBoxOrigin origin =
        CentreOverMainWindow(area.left(), area.top(), area.width(), area.height(), frame.width(), frame.height());
    window->move(origin.Left, origin.Top);
  }

  bool overMainWindow_;
  bool busy_ = false;
};

}  // namespace

QWidget* VisibleMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QStringLiteral("zip_main_Form") && window->isVisible()) return window;
  }
  return nullptr;
}

void CentreOnMainWindowWhenShown(QWidget* dialog) { new TCentreWhenShown(dialog, true); }  // owned by dialog

void CentreOnScreenWhenShown(QWidget* window) { new TCentreWhenShown(window, false); }  // owned by window

}  // namespace velmor::forms
