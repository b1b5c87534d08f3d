#pragma once
// A dialog's push buttons and the row at its foot: pushed to the right edge, in order.
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace velmor::forms {

// A new row with a stretch, then the widgets; the caller adds it to the dialog's layout.
QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets);

// A push button owned by owner, named objectName, with its Korean caption; it does not take
// Enter when focused (the one button meant to answer Enter is made the default by the caller).
QPushButton* NewDialogButton(QWidget* owner, const char* objectName, const char* korean);

}  // namespace velmor::forms
