/*
 * Polls every 5 ms for the active modal widget and hands each new visible one to the front step if
 * its object name matches; any other is recorded in Unexpected and closed.
 */
#include "gui/modal_script.h"

#include <QApplication>
#include <QMessageBox>

namespace velmor::test {

TModalScript::TModalScript() {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

TModalScript& TModalScript::Then(const char* objectName, TStep step) {
  steps_.push_back({QString::fromLatin1(objectName), std::move(step)});
  return *this;
}

void TModalScript::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (!dialog || !dialog->isVisible() || dialog == handled_) return;
  if (leaveMessageBoxes_ && qobject_cast<QMessageBox*>(dialog)) return;
  handled_ = dialog;
  if (steps_.empty() || dialog->objectName() != steps_.front().name) {
    Unexpected.push_back(dialog->objectName().toStdString());
    dialog->close();
    return;
  }
  // The step is removed before it runs, so a modal it opens is polled against the next step.
  const TStep step = std::move(steps_.front().step);
  steps_.pop_front();
  step(dialog);
}

}  // namespace velmor::test
