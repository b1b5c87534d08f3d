#pragma once
// The program's message boxes: captioned with the application's title, kept on top, and
// centred over the main window.
//
// For automated runs only: when the environment variable VELMOR_TEST_AUTOCLOSE_MESSAGES is
// set, every box closes itself as soon as it is shown, answering Yes (or OK) when the value is
// "yes" and with its escape button (No, or OK) otherwise; its text is also written to
// standard error. Nothing else reads that variable.
#include <QMessageBox>
#include <QString>

class QWidget;

namespace velmor::forms {

// The application's title: captions of the main window and of every message box.
inline constexpr const char* kApplicationTitle = "Velmor";

// A question or notice owned by owner's window and centred over it. Returns the button pressed
// (the escape button when the box is closed otherwise). defaultButton takes Enter (by default
// the box chooses).
QMessageBox::StandardButton AppMessageBox(QWidget* owner, const QString& text,
                                          QMessageBox::Icon icon = QMessageBox::Question,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A plain message box with an OK button and no owner, for messages shown before any window
// exists (the missing format library at start-up).
void ShowPlainMessage(const QString& text);

}  // namespace velmor::forms
