/*
 * Builds dialog buttons and a footer row in which a leading stretch pushes the widgets to the
 * right edge, in order.
 */
#include "app/forms/dialog_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace velmor::forms {

QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return row;
}

QPushButton* NewDialogButton(QWidget* owner, const char* objectName, const char* korean) {
  auto* button = new QPushButton(QString::fromUtf8(korean), owner);  // owned by owner
  button->setObjectName(QString::fromLatin1(objectName));
  // Without this, a focused button would also answer Enter, competing with the caller's chosen
  // default.
  button->setAutoDefault(false);
  return button;
}

}  // namespace velmor::forms
