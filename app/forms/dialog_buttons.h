#pragma once
// The row of buttons at the foot of a dialog: pushed to the right edge, in the given order.
#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace velmor::forms {

// A new row with a stretch, then the widgets; the caller adds it to the dialog's layout.
QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets);

}  // namespace velmor::forms
