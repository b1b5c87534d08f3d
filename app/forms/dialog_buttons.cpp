#include "app/forms/dialog_buttons.h"

#include <QHBoxLayout>
#include <QWidget>

namespace velmor::forms {

QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* widget : widgets) row->addWidget(widget);
  return row;
}

}  // namespace velmor::forms
