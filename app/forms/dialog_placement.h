#pragma once
// Where the program's dialogs appear: centred over the main window while it is shown, and on
// the screen otherwise (a command handed over by the file manager runs without it).
class QWidget;

namespace velmor::forms {

// The shown main window, or null (hand-off mode, or before it is shown).
QWidget* VisibleMainWindow();

// Moves dialog, each time it is shown, so that it sits centred over the main window, or
// centred on the screen when no main window is shown.
void CentreOnMainWindowWhenShown(QWidget* dialog);

// Moves window, each time it is shown, so that it sits centred on its screen.
void CentreOnScreenWhenShown(QWidget* window);

}  // namespace velmor::forms
